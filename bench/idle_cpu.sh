#!/usr/bin/env bash
# The window idling, side by side on three screens (the main screen, the report viewer and a
# listing of all files), each under an X server of its own: the share of one core that each
# uses over MEASURE_S seconds and, on the main screen at the end of it, the resident memory and
# the threads of the process, for RUNS runs, then the medians, each also as a "result" line
# for bench/run.
# usage: bench/idle_cpu.sh [path/to/quillmark]   (needs xvfb and xdotool)
set -euo pipefail
exe=${1:-build/release/quillmark}
[ -x "$exe" ] || { echo "build the program first (make build), or name it" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install xvfb xdotool" >&2; exit 1; }
done
exe=$(realpath "$exe")
runs=${RUNS:-5}
measure=${MEASURE_S:-20}
screens=(main viewer listing)
# The most each screen may cost, in per cent of one core; the most the main screen may hold,
# in MB (10^6 bytes) resident, and in threads.
most=1.00
most_mb=40
most_threads=4
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT


# The keys that lead from the splash to the screen.
keys_for() {
  case $1 in
    main) echo "Escape" ;;
    viewer) echo "Escape alt+r" ;;
    listing) echo "Escape F3" ;;
  esac
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# A field of the process's status, without its unit.
status_field() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

declare -A figures
resident=""
threaded=""
for run in $(seq "$runs"); do
  declare -A prog=() display=() server=()
  for screen in "${screens[@]}"; do
    # The X server takes a free display and names it on descriptor 3.
    fifo=$work/displayfd.$screen.$run
    mkfifo "$fifo"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fifo" >/dev/null 2>&1 &
    server[$screen]=$!
    pids+=("${server[$screen]}")
    read -r number <"$fifo"
    display[$screen]=:$number
    mkdir -p "$work/$screen.$run"
    (cd "$work/$screen.$run" && DISPLAY=${display[$screen]} exec "$exe" --scale 1 >/dev/null 2>&1) &
    prog[$screen]=$!
    pids+=("${prog[$screen]}")
  done
  for screen in "${screens[@]}"; do
    export DISPLAY=${display[$screen]}
    window=$(timeout 30 xdotool search --sync --onlyvisible --name qUiLLmArK | head -1)
    xdotool mousemove 0 0 windowfocus "$window"
    for key in $(keys_for "$screen"); do
      sleep 0.5
      xdotool key "$key"
    done
  done
  sleep 3  # the button's pause and the screen's drawing
  declare -A before=()
  for screen in "${screens[@]}"; do before[$screen]=$(ticks "${prog[$screen]}"); done
  sleep "$measure"
  line="run $run:"
  for screen in "${screens[@]}"; do
    after=$(ticks "${prog[$screen]}")
    figure=$(awk -v t=$((after - ${before[$screen]})) -v hz="$hz" -v s="$measure" \
      'BEGIN { printf "%.2f", 100 * t / hz / s }')
    figures[$screen]+="$figure "
    line+=" $screen $figure%"
  done
  main=${prog[main]}
  mb=$(awk -v kib="$(status_field "$main" VmRSS)" 'BEGIN { printf "%.1f", kib * 1024 / 1e6 }')
  threads=$(status_field "$main" Threads)
  resident+="$mb "
  threaded+="$threads "
  line+=" (main screen $mb MB resident, $threads threads)"
  echo "$line"
  for screen in "${screens[@]}"; do
    kill "${prog[$screen]}" "${server[$screen]}" 2>/dev/null || true
    wait "${prog[$screen]}" "${server[$screen]}" 2>/dev/null || true
  done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
missed=0
# A median against the most it may be, as a "result" line for bench/run's table.
held() {
  local verdict
  verdict=$(awk -v f="$2" -v most="$3" 'BEGIN { print (f <= most ? "met" : "MISSED") }')
  [ "$verdict" = met ] || missed=1
  printf 'result\tidle: %s\t<= %s\t%s\t%s\n' "$1" "$3" "$2" "$verdict"
}
declare -A named=([main]="main screen" [viewer]="report viewer" [listing]="listing")
for screen in "${screens[@]}"; do
  figure=$(echo "${figures[$screen]}" | median)
  echo "idle in the $screen: median $figure% of one core over $measure s, $runs runs"
  held "${named[$screen]}, % of one core" "$figure" "$most"
done
mb=$(echo "$resident" | median)
threads=$(echo "$threaded" | median)
echo "the main screen holds: median $mb MB resident, $threads threads, $runs runs"
held "main screen, MB resident" "$mb" "$most_mb"
held "main screen, threads" "$threads" "$most_threads"
exit "$missed"
