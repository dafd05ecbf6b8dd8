#!/bin/bash
# The bash completion as bash-completion finds and runs it: installed from the build folder
# below a temporary DESTDIR, loaded by bash-completion's own loader from there, and asked
# for the subcommands, the options of each (all that the program's help names), the values
# of --encoding and --total (all that the program takes) and the files each subcommand takes.
#
# usage: completion_test.sh BUILD_DIR QUILLMARK
set -u
build=$1
quillmark=$(realpath "$2")
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
failures=0
fail() { echo "completion_test: $*" >&2; failures=$((failures + 1)); }

DESTDIR=$dest cmake --install "$build" --prefix /usr > /dev/null || { echo "install failed" >&2; exit 1; }
# shellcheck disable=SC1091
. /usr/share/bash-completion/bash_completion || { echo "no bash-completion" >&2; exit 1; }
XDG_DATA_DIRS=$dest/usr/share BASH_COMPLETION_USER_DIR=$dest/none __load_completion quillmark ||
  { echo "bash-completion's loader does not find quillmark's completion" >&2; exit 1; }
[[ $(complete -p quillmark) == *"-F _quillmark"* ]] || { echo "no completion for quillmark" >&2; exit 1; }

mkdir "$dest/here" "$dest/here/sub"
cd "$dest/here" || exit 1
touch A.TXT NOTES.REP old.rep

# The completions, sorted, one a line, of the words as typed (the last one being completed).
# bash breaks "--encoding=u" into three words, "=" the middle one, with no blanks between.
completions() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=""
  local word previous=""
  for word in "$@"; do
    [ -n "$COMP_LINE" ] && [ "$word" != "=" ] && [ "$previous" != "=" ] && COMP_LINE+=" "
    COMP_LINE+=$word
    previous=$word
  done
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _quillmark quillmark "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort -u
}

expect() {
  local what=$1 expected=$2
  shift 2
  local actual
  actual=$(completions "$@")
  [ "$actual" = "$(printf '%s\n' $expected | LC_ALL=C sort -u)" ] ||
    fail "$what: quillmark ${*:2} gives:
$actual"
}

options_of() { grep -o -- '--[a-z][a-z0-9-]*' | LC_ALL=C sort -u; }
# A help's usage lines: the first, and those that go on from it, indented.
usage_of() { "$quillmark" help "$1" | awk 'NR == 1 || /^ / { print; next } { exit }'; }
# The values an option takes, in lower case, as its refusal lists them ("takes a, b or c,").
values_of() {
  "$quillmark" count --chars "$1=?" 2>&1 | sed -n 's/.* takes \(.*\), not .*/\1/p' |
    sed 's/, / /g; s/ or / /g' | tr 'A-Z' 'a-z'
}

expect "the first word" "count report reports help A.TXT NOTES.REP old.rep sub" quillmark ""
expect "a subcommand's start" "report reports" quillmark rep
expect "count's options" "$(usage_of count | options_of) --help" quillmark count --
expect "the screen's options" \
  "$("$quillmark" --help | sed -n '/^options of the screen/,/^$/p' | options_of)" quillmark --
expect "report's options" "$(usage_of report | options_of) --help" quillmark report --
expect "reports' options" "$(usage_of reports | options_of) --help" quillmark reports --
expect "the encodings" "$(values_of --encoding)" quillmark count --chars --encoding ""
expect "an encoding after =" "utf-8 utf8" quillmark count --encoding = u
expect "the total's values" "$(values_of --total)" quillmark count --total ""
expect "a list of names" "A.TXT NOTES.REP old.rep sub" quillmark count --files0-from ""
expect "count's files" "A.TXT NOTES.REP old.rep sub" quillmark count --chars ""
expect "report's files" "NOTES.REP old.rep sub" quillmark report ""
expect "reports' folders" "sub" quillmark reports ""
expect "help's subcommands" "count report reports help" quillmark help ""
expect "a script" "A.TXT NOTES.REP old.rep sub" quillmark --headless --script ""
expect "the shots folder" "sub" quillmark --shots ""

[ "$failures" -eq 0 ] || exit 1
echo "completion_test: the installed completion loads and completes every subcommand"
