#!/bin/sh
# The layer check itself: it passes the tree as it is and fails on each kind of planted
# fault, in a copy of the tree.
#
# usage: layer_check_test.sh CHECK SRC
set -u
check=${1:?usage: layer_check_test.sh CHECK SRC}
src=${2:?usage: layer_check_test.sh CHECK SRC}
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
failures=0

planted() {
  what=$1 file=$2 line=$3
  rm -rf "$work/src" && cp -R "$src" "$work/src" || exit 2
  mkdir -p "$(dirname "$work/src/$file")"
  printf '%s\n' "$line" >>"$work/src/$file"
  if out=$(sh "$check" "$work/src"); then
    echo "not refused: $what"
    failures=1
  elif ! printf '%s\n' "$out" | grep -q "^$file:"; then
    echo "refused without naming $file: $what"
    failures=1
  fi
}

sh "$check" "$src" || { echo "the tree itself does not pass"; failures=1; }
planted "machine includes app" machine/heap.cpp '#include "app/main_screen.h"'
planted "dos includes toolkit" dos/paths.cpp '#include "toolkit/kit.h"'
planted "reports includes host" reports/count_and_report.cpp '#include "host/runner.h"'
planted "count includes reports" count/char_count.cpp '#include "reports/report_file.h"'
planted "count includes toolkit" count/nonblank_scan.h '#include "toolkit/kit.h"'
planted "dos includes count" dos/pieces.cpp '#include "count/char_scan.h"'
planted "host includes dos's private part" host/runner.cpp '#include "dos/private/thread_pool.h"'
planted "count includes dos's private part" count/char_count.cpp '#include "dos/private/mapped_window.h"'
planted "app includes dos's private part" app/main.cpp '#  include "dos/private/short_names.h"'
planted "host includes reports" host/runner.cpp '#include "reports/count_and_report.h"'
planted "SDL below host" toolkit/kit.cpp '#include <SDL.h>'
planted "libpng in a CMake file below host" dos/CMakeLists.txt 'target_link_libraries(qm_dos PNG::PNG)'
planted "a folder of no layer" extra/thing.h '#include "machine/heap.h"'
planted "host/screen includes the window" host/screen/placement.cpp '#include "host/window/sdl_keys.h"'
planted "host/screen includes the runner" host/screen/pointer_feed.h '#include "host/runner.h"'
planted "SDL in host/screen" host/screen/shown_picture.cpp '#include <SDL.h>'
exit $failures
