#!/usr/bin/env bash
# The window's timings under an X server of its own (see window_bench.cpp): a key, a click and
# a move of the mouse to the picture; Alt+Q to the end of the process, plainly, after a beep,
# and after a beep on a working audio device (SDL's dummy driver); SIGTERM to the end. With a
# second program (an earlier build, say) the same figures for it follow, as the run's anchor.
# The first program's figures end as "result" lines for bench/run.
# usage: bench/window_times.sh [path/to/quillmark [path/to/anchor]]   (needs xvfb)
set -euo pipefail
exe=${1:-build/release/quillmark}
anchor=${2:-}
runs=${RUNS:-7}
# Alt+Q to the end of the process, in ms: the most for the median and for the slowest run.
quit_most_ms=350
[ -x "$exe" ] || { echo "build the program first (make build), or name it" >&2; exit 1; }
exe=$(realpath "$exe")
# window_bench is built beside the program, in the bench build.
bench=${BENCH:-$(dirname "$exe")/bench/window_bench}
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

# One measure, its lines kept for the result lines; a measure that fails is noted, and the
# others still run.
failed=0
measure() {
  "$bench" "$@" | sed "s/beep/beep$beep_where/" | tee -a "$figures" || failed=1
}
turn=0
for program in "$exe" ${anchor:+"$anchor"}; do
  echo "== $program"
  turn=$((turn + 1))
  figures=$work/figures.$turn
  beep_where=""
  measure latency "$program" "$runs"
  measure quit "$program" "$runs"
  measure quit "$program" "$runs" beep
  beep_where=" on a working audio device"
  SDL_AUDIODRIVER=dummy measure quit "$program" "$runs" beep
  measure stop "$program" "$runs"
done

# The result lines, for the program measured: Alt+Q's median and largest against the limit
# (a case without its line, as after a crash, is missed), the other figures as information.
awk -v most="$quit_most_ms" '
  function row(what, target, measured, verdict) {
    printf "result\twindow: %s\t%s\t%s\t%s\n", what, target, measured, verdict
    if (verdict == "MISSED") missed = 1
  }
  BEGIN {
    split("Alt+Q to the end|Alt+Q to the end, after a beep|" \
          "Alt+Q to the end, after a beep on a working audio device", quits, "|")
  }
  /: no figure$/ || /median [0-9.]+ ms, largest [0-9.]+ ms$/ {
    what = substr($0, 1, index($0, ":") - 1)
    quit = what ~ /^Alt\+Q/
    seen[what] = 1
    if (!match($0, /median [0-9.]+ ms, largest [0-9.]+ ms$/)) {
      row(what ", ms", quit ? "<= " most : "-", "no figure", quit ? "MISSED" : "info")
      next
    }
    split(substr($0, RSTART, RLENGTH), f, " ")
    if (quit) {
      row(what ", median ms", "<= " most, f[2], f[2] + 0 <= most ? "met" : "MISSED")
      row(what ", largest ms", "<= " most, f[5], f[5] + 0 <= most ? "met" : "MISSED")
    } else {
      row(what ", median ms", "-", f[2], "info")
    }
  }
  END {
    for (i = 1; i in quits; i++) {
      if (!(quits[i] in seen)) row(quits[i] ", ms", "<= " most, "no figure", "MISSED")
    }
    exit missed || failed
  }' failed="$failed" "$work/figures.1"
