#!/bin/sh
# The layers of src/ lean one way: a file includes headers of its own folder and of the
# folders below it, and only app includes host. The count engine knows nothing of the
# program: it stands on dos and machine alone. A layer's private/ folder is its own: no other
# layer includes from it. Only host names SDL, X11 or libpng, in sources and in CMake files
# alike, and host/screen, the part the window and the page share, includes neither of them.
# Prints each file that breaks the rule and fails.
#
#   app -> browser -> reports -> toolkit -> dos -> machine
#   reports -> count -> dos -> machine
#   app -> host -> dos, machine
#
# usage: layer_check.sh SRC
set -u
src=${1:?usage: layer_check.sh SRC}
cd "$src" || exit 2

# The folders each folder may include from, itself among them.
allowed() {
  case "$1" in
    machine) echo "machine" ;;
    dos) echo "dos machine" ;;
    count) echo "count dos machine" ;;
    host) echo "host dos machine" ;;
    toolkit) echo "toolkit dos machine" ;;
    reports) echo "reports count toolkit dos machine" ;;
    browser) echo "browser reports count toolkit dos machine" ;;
    app) echo "app browser reports count toolkit dos machine host" ;;
    *) echo "" ;;
  esac
}

broken=0
for file in $(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort); do
  layer=${file%%/*}
  if [ -z "$(allowed "$layer")" ]; then
    echo "$file: in no layer (machine, dos, count, host, toolkit, reports, browser, app)"
    broken=1
    continue
  fi
  for used in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)\/.*/\1/p' "$file" | sort -u); do
    case " $(allowed "$layer") " in
      *" $used "*) ;;
      *) echo "$file: $layer includes $used, which it may not"; broken=1 ;;
    esac
  done
  for used in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)\/private\/.*/\1/p' "$file" | sort -u); do
    if [ "$used" != "$layer" ]; then
      echo "$file: $layer includes from $used/private/, which is $used's own"
      broken=1
    fi
  done
done

# The screens' common part serves the window and the page alike: it includes neither of them
# nor the rest of host, and names none of their libraries.
for file in $(find host/screen -name '*.h' -o -name '*.cpp' 2>/dev/null | sort); do
  for used in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(host\/[a-z_]*\)[./].*/\1/p' "$file" | sort -u); do
    [ "$used" = host/screen ] || { echo "$file: host/screen includes $used, which it may not"; broken=1; }
  done
  if grep -qE '#[[:space:]]*include[[:space:]]*[<"](SDL|X11/|png\.h|emscripten)' "$file"; then
    echo "$file: names SDL, X11, libpng or emscripten in host/screen"
    broken=1
  fi
done

# SDL, X11 and libpng belong to the host alone.
window=$(grep -rlE '#[[:space:]]*include[[:space:]]*[<"](SDL|X11/|png\.h)|SDL2|X11|PNG::|libpng' \
  --include='*.h' --include='*.cpp' --include='CMakeLists.txt' . | sed 's#^\./##' |
  grep -v '^host/' | sort)
for file in $window; do
  echo "$file: names SDL, X11 or libpng outside host"
  broken=1
done
exit $broken
