#!/usr/bin/env bash
# Runs every fuzz target of a build folder for SECONDS each, from its committed seeds.
# The corpus each run grows stays in the build folder, so later runs go on from it; an
# input that breaks a target is left under artifacts/ and named in the output.
#   run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
set -uo pipefail
build=$1
seconds=$2
shift 2
seeds="$(cd "$(dirname "$0")" && pwd)/corpus"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$seeds"/*/; do targets+=("$(basename "$dir")"); done
fi
# The targets that make files and folders run several times faster in memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  log="$build/$target.log"
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$corpus" "$seeds/$target" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $status -eq 0 ]; then
    echo "$target: ${runs:-?} executions in ${seconds} s, nothing found"
  else
    failed=1
    echo "$target: FAILED (exit $status) after ${runs:-?} executions; the input is in $artifacts"
    grep -E 'ERROR|SUMMARY|runtime error|Check failed|^==' "$log" | head -20
    echo "(the whole log: $log)"
  fi
done
exit $failed
