#!/bin/sh
# Packages an optimised build folder as make package does, checks that it depends on the
# libraries its modules link, and checks the package as Debian's archive would: lintian at
# its most searching (experimental, info and pedantic tags too). No error or warning may
# remain, nor an info or pedantic tag: the hardening flags, the stripped program and the full
# description are told only at those levels. A tag that cannot apply is to be overridden in
# the package, with a one-line reason. Every tag found is shown.
#
# usage: package_test.sh BUILD_DIR
set -eu
build=$1
fail() { echo "package_test: $*" >&2; exit 1; }
[ -x "$build/quillmark" ] || fail "$build holds no program: build it first (make test does)"
grep -q '^QUILLMARK_HARDENING:BOOL=ON$' "$build/CMakeCache.txt" ||
  fail "$build is not built with -DQUILLMARK_HARDENING=ON, as a package is"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.log" 2>&1) ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$out"/*.deb)
# The program loads the window's libraries and libpng only with its modules, where
# dpkg-shlibdeps finds them: the package depends on them all the same.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libx11-6 libpng16-16; do
  case ", $depends" in
    *", $package "* | *", $package,"* | *", $package") ;;
    *) fail "the package does not depend on $package: Depends: $depends" ;;
  esac
done
# lintian warns on standard error that it runs as root, which the tests may.
status=0
lintian -EvIL +pedantic --fail-on error,warning,info,pedantic "$deb" > "$out/lintian.log" 2> "$out/lintian.err" ||
  status=$?
grep -v '^running with root privileges is not recommended!$' "$out/lintian.err" >&2 || true
cat "$out/lintian.log"
[ "$status" -eq 0 ] || fail "lintian finds fault with $(basename "$deb")"
! grep -q '^[EWIP]: ' "$out/lintian.log" || fail "lintian finds fault with $(basename "$deb")"
echo "package_test: lintian finds nothing in $(basename "$deb")"
