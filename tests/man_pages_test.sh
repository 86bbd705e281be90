#!/usr/bin/env bash
# The manual pages as the build makes them: every command morvalen-cli lists has its section,
# the program's page carries its help, and troff reads both without a warning.
#   tests/man_pages_test.sh MORVALEN-CLI [MORVALEN]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=$1
gui=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

"$here/scripts/man_page.sh" cli "$cli" "$work/morvalen-cli.1"
for name in $("$cli" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }'); do
  grep -qx ".SS $name" "$work/morvalen-cli.1" || { echo "morvalen-cli.1: no section for '$name'" >&2; status=1; }
done
pages=("$work/morvalen-cli.1")
if [[ -n $gui ]]; then
  "$here/scripts/man_page.sh" gui "$gui" "$work/morvalen.1"
  grep -q '^  -rd ' "$work/morvalen.1" || { echo "morvalen.1: the switches are missing" >&2; status=1; }
  pages+=("$work/morvalen.1")
fi
if command -v groff > /dev/null; then
  for page in "${pages[@]}"; do
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || { echo "$(basename "$page"): $warnings" >&2; status=1; }
  done
fi
[[ $status -ne 0 ]] || echo "manual pages made: ${pages[*]##*/}"
exit $status
