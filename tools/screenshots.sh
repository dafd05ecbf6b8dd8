#!/bin/sh
# Shoots the README's pictures with the program itself, headless, from a small folder of
# letters made here, on a fixed clock, so that the same program always draws the same PNGs.
#
# usage: tools/screenshots.sh QUILLMARK OUTDIR
set -eu
[ $# -eq 2 ] || { echo "usage: $0 QUILLMARK OUTDIR" >&2; exit 2; }
quillmark=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Drive C: is the fixture, so that no path of this machine shows on the screen; the letters
# lie in C:\TMP\ESSAYS, where the README's shell examples count them from /tmp/essays.
essays=$work/drive/TMP/ESSAYS
mkdir -p "$essays" "$work/shots"
printf 'Dear Anna,\r\nthe parcel came on Tuesday; thank you for the books.\r\n' \
  > "$essays/LETTER.TXT"
printf 'Milk, bread, apples.\r\nCall the garage.\r\n' > "$essays/NOTES.TXT"
printf 'A first draft of the essay on rivers, to be read again on Monday.\r\n' \
  > "$essays/DRAFT.TXT"

cat > "$work/script" <<'SCRIPT'
# Past the splash, the main screen.
wait 11000
shot main-screen
# Three counts; the last one's report dialog is kept.
key alt+f
type NOTES.TXT
key enter
wait 1000
key esc
wait 1000
key alt+f
type DRAFT.TXT
key enter
wait 1000
key esc
wait 1000
key alt+f
type LETTER.TXT
key enter
wait 1000
shot report-dialog
key esc
wait 1000
# The report viewer with the three reports.
key alt+r
wait 1000
shot report-viewer
key esc
wait 1000
# All files listed, and the grid's highlight moved onto the second name.
key f3
wait 1000
key space
wait 300
key right
wait 300
shot listing-grid
key esc
wait 1000
# The popup menu, open while the right button is held, its highlight on "All files".
mouse 200 110
buttons 2
wait 200
mouse 230 160
wait 500
shot popup-menu
mouse 400 400
wait 300
buttons 0
wait 500
key alt+q
SCRIPT

cd "$essays"
"$quillmark" --headless --script "$work/script" --shots "$work/shots" \
  --clock 2026-03-14T09:30 --drive "C=$work/drive" --printer "$work/printer"
for shot in main-screen report-dialog report-viewer listing-grid popup-menu; do
  cp "$work/shots/$shot.png" "$out/$shot.png"
done
