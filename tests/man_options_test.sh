#!/bin/sh
# Every option that the program's --help names, and every option that a subcommand's help
# names, has its own entry in the man page: a line that starts with it in bold.
#
# usage: man_options_test.sh QUILLMARK MANPAGE
set -eu
missing=""
for option in $( ("$1" --help; for subcommand in count report reports help; do
  "$1" help "$subcommand"; done) | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
  grep -q -- "^\.BI\{0,1\} $(echo "$option" | sed 's/-/\\\\-/g')\( \|\$\)" "$2" ||
    missing="$missing $option"
done
[ -z "$missing" ] || { echo "the man page lacks:$missing" >&2; exit 1; }
