#!/usr/bin/env bash
# The window's timings under an X server of its own (see window_bench.cpp): a key, a click and
# a move of the mouse to the picture; Alt+Q to the end of the process, plainly, after a beep,
# and after a beep on a working audio device (SDL's dummy driver); SIGTERM to the end. With a
# second program (an earlier build, say) the same figures for it follow, as the run's anchor.
# usage: bench/window_times.sh [path/to/quillmark [path/to/anchor]]   (needs xvfb)
set -euo pipefail
exe=${1:-build/release/quillmark}
anchor=${2:-}
bench=${BENCH:-build/release/bench/window_bench}
runs=${RUNS:-7}
[ -x "$exe" ] || { echo "build the program first (make build), or name it" >&2; exit 1; }
exe=$(realpath "$exe")
[ -z "$anchor" ] || anchor=$(realpath "$anchor")
[ -x "$bench" ] || { echo "$bench is missing: it needs libxtst-dev" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing: apt-get install xvfb" >&2; exit 1; }

work=$(mktemp -d)
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
read -r number <"$work/displayfd"
export DISPLAY=:$number

for program in "$exe" ${anchor:+"$anchor"}; do
  echo "== $program"
  "$bench" latency "$program" "$runs"
  "$bench" quit "$program" "$runs"
  "$bench" quit "$program" "$runs" beep
  SDL_AUDIODRIVER=dummy "$bench" quit "$program" "$runs" beep | sed 's/beep/beep on a working audio device/'
  "$bench" stop "$program" "$runs"
done
