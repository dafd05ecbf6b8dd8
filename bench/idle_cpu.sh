#!/usr/bin/env bash
# The window idling on the main screen: the share of one core it uses, measured under Xvfb.
# usage: bench/idle_cpu.sh [path/to/quillmark]   (needs xvfb: apt-get install xvfb xauth)
set -euo pipefail
exe=${1:-build/release/quillmark}
[ -x "$exe" ] || { echo "build the program first (make build), or name it" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing: apt-get install xvfb" >&2; exit 1; }

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill "$prog" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
exe=$(realpath "$exe")
(cd "$work" && DISPLAY=$display SDL_AUDIODRIVER=dummy exec "$exe") &
prog=$!
settle=${SETTLE_S:-20}   # past the splash: ten seconds of steps, and the frames it shows
measure=${MEASURE_S:-10}
sleep "$settle"
ticks() { awk '{print $14 + $15}' "/proc/$prog/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$measure"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$measure" \
  'BEGIN { printf "idle on the main screen: %.2f%% of one core over %d s\n", 100 * t / hz / s, s }'
