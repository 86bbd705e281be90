#!/usr/bin/env bash
# Manual pages made from the programs' own help texts, so that the two never differ.
#
#   scripts/man_page.sh cli MORVALEN-CLI OUT.1 [VERSION]   morvalen-cli(1): the usage, every command
#                                                          with the text of `morvalen-cli COMMAND --help`
#   scripts/man_page.sh gui MORVALEN OUT.1 [VERSION]       morvalen(1): the text of `morvalen --help`
#
# The programs are only ever asked for --help (anything else would start the program itself),
# each within a minute. The page is written beside OUT and renamed over it once complete.
set -euo pipefail

if [[ ( $# -ne 3 && $# -ne 4 ) || ( $1 != cli && $1 != gui ) ]]; then
  echo "usage: $0 cli|gui PROGRAM OUT.1 [VERSION]" >&2
  exit 2
fi
kind=$1
program=$2
out=$3
version=${4:-}
ask_help() { timeout 60 "$program" "$@" --help; }
tmp="$out.tmp.$$"
trap 'rm -f "$tmp"' EXIT

# Text as troff prints it: backslashes escaped, no line taken for a request, characters beyond
# ASCII as their Unicode escapes (so no input encoding has to be guessed).
roff_text() {
  sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/" |
    perl -CS -pe 's/([^\x00-\x7f])/sprintf("\\[u%04X]", ord($1))/ge'
}
# A block kept as it is written (no filling, no adjusting).
roff_block() { echo ".nf"; roff_text; echo ".fi"; }

{
  if [[ $kind == cli ]]; then
    echo ".TH MORVALEN-CLI 1 \"\" \"morvalen${version:+ $version}\" \"Morvalen\""
    echo ".SH NAME"
    echo "morvalen-cli \\- batch commands of Morvalen, statistical quality control, printing JSON"
    echo ".SH SYNOPSIS"
    ask_help | awk 'stop { next } /^$/ { stop = 1; next } { print }' | roff_block
    echo ".SH DESCRIPTION"
    ask_help | awk 'NR > 1 && /^$/ { n++; next } n == 1 && !/^Commands:/ { print }' | roff_text
    echo ".SH COMMANDS"
    for name in $(ask_help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }'); do
      echo ".SS $name"
      ask_help "$name" | roff_block
    done
    echo ".SH EXIT STATUS"
    echo "0 on success; 2 for arguments or input that cannot be used; some commands give 1 for a"
    echo "negative verdict (attest: not approved)."
    echo ".SH SEE ALSO"
    echo ".BR morvalen (1)"
  else
    echo ".TH MORVALEN 1 \"\" \"morvalen${version:+ $version}\" \"Morvalen\""
    echo ".SH NAME"
    echo "morvalen \\- statistical quality control of production"
    echo ".SH SYNOPSIS"
    ask_help | awk 'stop { next } /^$/ { stop = 1; next } { print }' | roff_block
    echo ".SH DESCRIPTION"
    ask_help | awk 'on { print; next } /^$/ { on = 1 }' | roff_block
    echo ".SH SEE ALSO"
    echo ".BR morvalen-cli (1)"
  fi
} > "$tmp"
mv "$tmp" "$out"
trap - EXIT
