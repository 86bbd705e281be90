#!/usr/bin/env bash
# The option blocks of docs/cli.md are the batch commands' own --help texts. Each command's
# section holds a block between the lines
#     <!-- BEGIN HELP name -->  and  <!-- END HELP name -->
# with the output of `morvalen-cli name --help` in a fenced text block.
#
#   scripts/cli_doc.sh CLI DOC           writes every block from the program
#   scripts/cli_doc.sh CLI DOC --check   fails (naming the commands) when a block differs from
#                                        the program's help, or a command the program lists
#                                        has no block; blocks of commands this build lacks
#                                        (the drawing ones without the GUI) are not checked
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 || ( $# -eq 3 && $3 != --check ) ]]; then
  echo "usage: $0 CLI DOC [--check]" >&2
  exit 2
fi
cli=$1
doc=$2
check=${3:-}
[[ -x $cli ]] || { echo "$0: $cli is not a program" >&2; exit 2; }
[[ -f $doc ]] || { echo "$0: $doc does not exist" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The commands the program lists: the lines "  name ..." under "Commands:".
"$cli" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' > "$work/listed"
# The commands the document has blocks for.
sed -n 's/^<!-- BEGIN HELP \([a-z0-9-]*\) -->$/\1/p' "$doc" > "$work/documented"

status=0
while read -r name; do
  if ! grep -qx -- "$name" "$work/documented"; then
    echo "$doc: no help block for the command '$name'" >&2
    status=1
  fi
done < "$work/listed"

while read -r name; do
  if ! grep -qx -- "$name" "$work/listed"; then
    if [[ -z $check ]]; then
      echo "$0: '$name' is not a command of $cli; its block is left as it is" >&2
    fi
    continue
  fi
  "$cli" "$name" --help > "$work/$name.help"
  if [[ -n $check ]]; then
    awk -v name="$name" '
      $0 == "<!-- BEGIN HELP " name " -->" { on = 1; next }
      $0 == "<!-- END HELP " name " -->" { on = 0 }
      on' "$doc" | sed '1d;$d' > "$work/$name.doc"
    if ! diff -u --label "$doc ($name)" --label "$(basename "$cli") $name --help" \
        "$work/$name.doc" "$work/$name.help" >&2; then
      echo "$doc: the help block of '$name' differs from '$(basename "$cli") $name --help'" >&2
      status=1
    fi
  else
    awk -v name="$name" -v help="$work/$name.help" '
      $0 == "<!-- BEGIN HELP " name " -->" {
        print; print "```text"
        while ((getline line < help) > 0) print line
        print "```"; skip = 1; next
      }
      $0 == "<!-- END HELP " name " -->" { skip = 0 }
      !skip' "$doc" > "$work/doc.new"
    cat "$work/doc.new" > "$doc"
  fi
done < "$work/documented"

if [[ -n $check && $status -eq 0 ]]; then
  echo "$doc agrees with $(basename "$cli") --help ($(wc -l < "$work/listed") commands)"
fi
exit $status
