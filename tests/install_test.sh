#!/bin/sh
# Installs a build folder below a temporary DESTDIR under two prefixes and checks that each
# holds exactly the expected files, that the icons are PNGs of the size their folder names,
# that the desktop entry names the installed icon, and that the installed program runs and
# finds its modules (the window's, the shots'), or says in one line that it cannot.
#
# usage: install_test.sh BUILD_DIR
set -eu
build=$1
multiarch=$(${CC:-cc} -print-multiarch)
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

# The width and height of a PNG, from its header.
png_size() {
  [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$1: not a PNG"
  set -- $(od -An -tu1 -j16 -N8 "$1")
  echo "$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))x$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))"
}

for prefix in /usr /opt/quillmark; do
  root=$dest$prefix
  rm -rf "$dest"/*
  DESTDIR=$dest cmake --install "$build" --prefix "$prefix" > /dev/null
  p=${prefix#/}
  module=$p/lib/$multiarch/quillmark/quillmark-window.so
  shots=$p/lib/$multiarch/quillmark/quillmark-shots.so
  expected="$p/bin/quillmark
$module
$shots
$p/share/applications/org.example.quillmark.desktop
$p/share/bash-completion/completions/quillmark
$p/share/doc/quillmark/changelog.gz
$p/share/doc/quillmark/copyright
$p/share/icons/hicolor/128x128/apps/org.example.quillmark.png
$p/share/icons/hicolor/16x16/apps/org.example.quillmark.png
$p/share/icons/hicolor/256x256/apps/org.example.quillmark.png
$p/share/icons/hicolor/32x32/apps/org.example.quillmark.png
$p/share/icons/hicolor/48x48/apps/org.example.quillmark.png
$p/share/icons/hicolor/64x64/apps/org.example.quillmark.png
$p/share/man/man1/quillmark.1.gz
$p/share/metainfo/org.example.quillmark.metainfo.xml"
  actual=$(cd "$dest" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
  [ "$actual" = "$(echo "$expected" | LC_ALL=C sort)" ] ||
    fail "under $prefix the files are:
$actual
expected:
$expected"

  [ -x "$root/bin/quillmark" ] || fail "$root/bin/quillmark is not executable"
  version=$("$root/bin/quillmark" --version) || fail "the installed program's --version failed"
  [ "$(echo "$version" | head -n 1)" = "quillmark 1.0.0" ] ||
    fail "the installed program says: $version"

  # SDL itself says that it has no such video driver, so the module loaded, from where the
  # program is; without the module, the program says that in one line.
  said=$(SDL_VIDEODRIVER=nosuch "$root/bin/quillmark" 2>&1) && fail "the installed window started"
  case $said in
    *quillmark-window*) fail "the installed program's window says: $said" ;;
    "quillmark: the graphics cannot start: "*nosuch*) ;;
    *) fail "the installed program's window says: $said" ;;
  esac
  rm "$dest/$module"
  status=0
  said=$(SDL_VIDEODRIVER=nosuch "$root/bin/quillmark" 2>&1) || status=$?
  [ "$status" -eq 1 ] && [ "$said" = "quillmark: the graphics cannot start: \
$root/lib/$multiarch/quillmark/quillmark-window.so: cannot open shared object file: No such file or directory" ] ||
    fail "without its module the installed program ends with $status and says: $said"

  # A shot is written through the shots module; without it, the run says so once and goes on.
  printf 'key esc\nwait 200\nshot a\nshot b\nkey alt+q\n' > "$dest/script"
  mkdir "$dest/shots"
  "$root/bin/quillmark" --headless --script "$dest/script" --shots "$dest/shots" ||
    fail "the installed program's headless run failed"
  [ "$(png_size "$dest/shots/a.png")" = 640x480 ] || fail "the installed program's shot is no 640x480 PNG"
  rm -r "$dest/shots" "$dest/$shots"
  mkdir "$dest/shots"
  said=$("$root/bin/quillmark" --headless --script "$dest/script" --shots "$dest/shots" 2>&1) ||
    fail "without its shots module the installed program's headless run failed"
  [ "$said" = "quillmark: no shot can be written: \
$root/lib/$multiarch/quillmark/quillmark-shots.so: cannot open shared object file: No such file or directory
quillmark: cannot write the shot $dest/shots/a.png
quillmark: cannot write the shot $dest/shots/b.png" ] ||
    fail "without its shots module the installed program says: $said"
  rm -r "$dest/shots" "$dest/script"

  for dir in "$root"/share/icons/hicolor/*/apps; do
    size=$(basename "$(dirname "$dir")")
    [ "$(png_size "$dir/org.example.quillmark.png")" = "$size" ] ||
      fail "the icon in $size is $(png_size "$dir/org.example.quillmark.png")"
  done
  gzip -dc "$root/share/man/man1/quillmark.1.gz" | cmp -s - "$(dirname "$0")/../docs/quillmark.1" ||
    fail "the installed man page is not docs/quillmark.1"
  icon=$(sed -n 's/^Icon=//p' "$root/share/applications/org.example.quillmark.desktop")
  [ -f "$root/share/icons/hicolor/48x48/apps/$icon.png" ] ||
    fail "the desktop entry's icon $icon is not installed"
done
echo "install_test: both prefixes hold the expected files and the program runs"
