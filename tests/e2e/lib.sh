# The end-to-end scenarios' small language: the real program on a real X display (Xvfb with a
# window manager, so that windows take the keyboard focus as on a desktop), keys sent through the
# X server to whatever holds the focus, windows found by their titles, every step waiting for its
# window or file with a timeout (never a fixed pause). Sourced by run.sh; a scenario is a bash
# script of these steps.
#
#   shaft_table FILE [SAMPLE]   a table of 25 samples × 5 diameters (one sample off)
#   start [files...]            the program with a fresh configuration, on these files
#   wait_window REGEX [SECS]    the visible window whose title matches; sets WIN and makes sure it
#                               holds the focus
#   wait_gone REGEX [SECS]      until no visible window's title matches
#   keys KEY...                 key presses (xdotool names: ctrl+n, Return, Tab, shift+Tab)
#   alt LETTER                  Alt with a letter, Russian or Latin (a mnemonic: alt п)
#   alt_for LETTER REGEX        Alt with a letter that opens the window REGEX; pressed once more
#                               if it did not come within 3 s (a button pressed by its letter just
#                               before acts only after the toolkit's 100 ms click animation, so a
#                               letter of the page it shows can arrive before that page)
#   text TEXT                   characters as typed
#   wait_file PATH [SECS]       until the file exists and has not changed for a moment
#   wait_pdf PATH [SECS]        until the file is a whole PDF (pdfinfo reads it)
#   close_window REGEX          the window closed by the window manager (Alt+F4), pressed again
#                               while the window still holds the focus after 10 s (a close asked
#                               while the program finishes a modal step is dropped by the toolkit)
#   export_report_pdf PATH [SECS]  the viewer's report to PDF by its menu keys; its note answered, the viewer closed
#   file_stamp PATH             the file's size and modification time, for wait_rewritten
#   wait_rewritten PATH STAMP   until the file differs from STAMP and has settled
#   cli ARGS...                 morvalen-cli; its output in CLI_OUT, its exit code checked
#   expect_json KEY VALUE       CLI_OUT holds "KEY": VALUE
#   expect_fits                 WIN lies wholly on the screen (its frame included)
#   expect_pdf_inside PDF MM    on every page nothing touches the strip of the printable area's
#                               right edge (a page margin of MM millimetres): no picture or
#                               table cut by the edge, nothing beyond it
#   fail MESSAGE                a screenshot and the windows' titles kept, then exit 1
#   shot NAME                   a screenshot into the scenario's folder
#   workbook OUT.xlsx|OUT.ods   a workbook of the rows on standard input (cells split by ';'; a
#                               number with a decimal point is a number cell, other text a text cell)
#   file_values FILE.mvl        the file's point values in order, one line, blank-separated
#                               (through an exchange file written by morvalen-cli)
#   clipboard TEXT              TEXT on the X clipboard, as another program copies it

E2E_TIMEOUT=${E2E_TIMEOUT:-30}

say() { printf '[%s] %s\n' "$(date +%T.%N | cut -c1-12)" "$*"; }

shot() {
  local name="$1"
  scrot -o "$E2E_OUT/$name.png" 2>/dev/null || true
}

windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    printf '%s\t%s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

fail() {
  say "FAILED: $*"
  shot failure
  say "windows:"
  windows | sed 's/^/    /'
  say "focus: $(xdotool getwindowfocus getwindowname 2>/dev/null || echo none)"
  say "the program's log: $E2E_HOME/Log/mvl.log"
  exit 1
}

# Polls a condition (a command) every 50 ms until it holds or SECS pass.
wait_until() {
  local secs="$1"
  shift
  local end=$((SECONDS + secs))
  while ! "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    if [ -n "${E2E_PID:-}" ] && ! kill -0 "$E2E_PID" 2>/dev/null; then
      say "the program is no longer running"
      return 1
    fi
    sleep 0.05
  done
}

find_window() {
  local re="$1" id
  for id in $(xdotool search --onlyvisible --name "$re" 2>/dev/null); do
    WIN="$id"
    return 0
  done
  return 1
}

focused_is_win() {
  local f
  f=$(xdotool getwindowfocus 2>/dev/null) || return 1
  # The focus may sit on the frame's client or the client itself.
  [ "$f" = "$WIN" ] || [ "$(xdotool getwindowname "$f" 2>/dev/null)" = "$(xdotool getwindowname "$WIN" 2>/dev/null)" ]
}

wait_window() {
  local re="$1" secs="${2:-$E2E_TIMEOUT}"
  say "wait for window /$re/"
  wait_until "$secs" find_window "$re" || fail "no window /$re/ within ${secs}s"
  if ! wait_until 5 focused_is_win; then
    # A window manager gives a new window the focus; one that came up behind another gets it here.
    xdotool windowactivate "$WIN" 2>/dev/null || true
    wait_until "$secs" focused_is_win || fail "window /$re/ did not take the focus"
  fi
}

no_window() { ! find_window "$1"; }

wait_gone() {
  local re="$1" secs="${2:-$E2E_TIMEOUT}"
  say "wait until /$re/ is gone"
  wait_until "$secs" no_window "$re" || fail "window /$re/ still open after ${secs}s"
}

keys() {
  say "keys $*"
  xdotool key --delay 40 "$@"
}

# The keysym of each Russian letter (tests/e2e/cyrillic.xmodmap puts them on keys of their own).
declare -A E2E_KEYSYM=(
  [а]=a [б]=be [в]=ve [г]=ghe [д]=de [е]=ie [ё]=io [ж]=zhe [з]=ze [и]=i [й]=shorti [к]=ka [л]=el
  [м]=em [н]=en [о]=o [п]=pe [р]=er [с]=es [т]=te [у]=u [ф]=ef [х]=ha [ц]=tse [ч]=che [ш]=sha
  [щ]=shcha [ъ]=hardsign [ы]=yeru [ь]=softsign [э]=e [ю]=yu [я]=ya
)

alt() {
  local letter="$1" sym
  if [ -n "${E2E_KEYSYM[$letter]:-}" ]; then sym="Cyrillic_${E2E_KEYSYM[$letter]}"; else sym="$letter"; fi
  say "alt+$letter"
  xdotool key --delay 40 "alt+$sym"
}

alt_for() {
  local letter="$1" re="$2"
  alt "$letter"
  if ! wait_until 3 find_window "$re"; then
    say "no window /$re/ yet: alt+$letter once more"
    alt "$letter"
  fi
  wait_window "$re"
}

text() {
  say "type '$1'"
  xdotool type --delay 20 -- "$1"
}

file_settled() {
  local path="$1" a b
  [ -s "$path" ] || return 1
  a=$(stat -c '%s %Y' "$path" 2>/dev/null) || return 1
  sleep 0.1
  b=$(stat -c '%s %Y' "$path" 2>/dev/null) || return 1
  [ "$a" = "$b" ]
}

wait_file() {
  local path="$1" secs="${2:-$E2E_TIMEOUT}"
  say "wait for file $path"
  wait_until "$secs" file_settled "$path" || fail "no file $path within ${secs}s"
}

file_stamp() { stat -c '%s %y %i' "$1" 2>/dev/null; }

rewritten() { [ "$(file_stamp "$1")" != "$2" ] && file_settled "$1"; }

wait_rewritten() {
  local path="$1" stamp="$2" secs="${3:-$E2E_TIMEOUT}"
  say "wait until $path is written again"
  wait_until "$secs" rewritten "$path" "$stamp" || fail "$path not written again within ${secs}s"
}

pdf_whole() { file_settled "$1" && pdfinfo "$1" >/dev/null 2>&1; }

wait_pdf() {
  local path="$1" secs="${2:-$E2E_TIMEOUT}"
  say "wait for the PDF $path"
  wait_until "$secs" pdf_whole "$path" || fail "no whole PDF $path within ${secs}s"
}

# The report viewer holding the focus exports its report to PDF by its menu keys (File, Export to
# PDF) into PATH, the scenario waits for the whole file, answers the viewer's note on it by its OK
# (a screenshot "pdf_saved" first) and closes the viewer.
export_report_pdf() {
  local path="$1" secs="${2:-60}"
  alt д
  keys Cyrillic_e
  wait_window '^Экспорт отчета в PDF$'
  text "$path"
  keys Return
  wait_pdf "$path" "$secs"
  wait_window '^Информация$'
  shot pdf_saved
  keys Return
  wait_gone '^Информация$'
  # The viewer is closed as any window: by the window manager's Alt+F4.
  close_window '^Отчет - '
}

close_window() {
  local re="$1" try
  for try in 1 2 3; do
    wait_window "$re"
    keys alt+F4
    say "wait until /$re/ is gone"
    wait_until 10 no_window "$re" && return 0
  done
  fail "window /$re/ still open after three closes"
}

cli() {
  say "morvalen-cli $*"
  CLI_OUT=$("$E2E_CLI_DIR/morvalen-cli" "$@" 2>&1) || fail "morvalen-cli $* failed: $CLI_OUT"
}

expect_json() {
  local key="$1" value="$2"
  grep -Eq "\"$key\": ?$value([,} ]|\$)" <<<"$CLI_OUT" || fail "expected \"$key\": $value in: $CLI_OUT"
  say "ok: \"$key\": $value"
}

expect_fits() {
  local geometry screen x y w h sw sh
  # The frame's outer rectangle: xwininfo -frame on the client gives the managed window.
  geometry=$(xwininfo -id "$WIN" -frame 2>/dev/null) || fail "no geometry for window $WIN"
  x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
  w=$(awk '/Width:/ {print $NF}' <<<"$geometry")
  h=$(awk '/Height:/ {print $NF}' <<<"$geometry")
  screen=$(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w" "h}')
  read -r sw sh <<<"$screen"
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$sw" ] || [ $((y + h)) -gt "$sh" ]; then
    fail "window \"$(xdotool getwindowname "$WIN")\" at ${x},${y} size ${w}x${h} does not fit the ${sw}x${sh} screen"
  fi
  say "ok: \"$(xdotool getwindowname "$WIN")\" ${w}x${h} at ${x},${y} fits ${sw}x${sh}"
}

# Whether a strip of a PDF page (pixels at 72 dpi: x y width height) is blank.
pdf_strip_blank() {
  local pdf="$1" page="$2" x="$3" y="$4" w="$5" h="$6" dark
  dark=$(pdftoppm -f "$page" -l "$page" -r 72 -x "$x" -y "$y" -W "$w" -H "$h" -gray "$pdf" |
    tail -c $((w * h)) | tr -d '\360-\377' | wc -c)
  [ "$dark" -eq 0 ]
}

expect_pdf_inside() {
  local pdf="$1" margin="$2" pages size pw ph edge page
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  [ -n "$pages" ] || fail "$pdf is not a PDF"
  for page in $(seq 1 "$pages"); do
    size=$(pdfinfo -f "$page" -l "$page" "$pdf" | awk '/^Page.*size:/ {print int($4) " " int($6); exit}')
    read -r pw ph <<<"$size"
    # Points are pixels at 72 dpi; the printable area ends MM millimetres before the right edge.
    edge=$((pw - margin * 72 * 10 / 254))
    # The last two points inside the printable area, and everything beyond it, stay blank.
    pdf_strip_blank "$pdf" "$page" $((edge - 2)) 0 $((pw - edge + 2)) "$ph" ||
      fail "page $page of $pdf: something reaches the printable area's right edge (${margin} mm margin)"
  done
  say "ok: $pages pages of $(basename "$pdf") inside the printable width"
}

# A table of 25 samples of 5 diameters near 10 (decimal points), for `cli create`; with a sample
# number, that sample lies 0.06 higher (a run test fires on it).
shaft_table() {
  local file="$1" high="${2:-0}" s p v
  {
    echo 'sample,Diameter'
    for s in $(seq 1 25); do
      for p in 1 2 3 4 5; do
        v=$((10000 + (s * 7 + p * 3) % 20 - 10))
        [ "$s" -eq "$high" ] && v=$((v + 60))
        printf '%d,%d.%03d\n' "$s" $((v / 1000)) $((v % 1000))
      done
    done
  } >"$file"
}

workbook() {
  say "workbook $1"
  "$E2E_TOOLS/e2e_make_workbook" "$1" || fail "the workbook $1 could not be written"
}

file_values() {
  local mef="$E2E_WORK/values.mef"
  "$E2E_CLI_DIR/morvalen-cli" export "$1" --mef "$mef" --overwrite >/dev/null 2>&1 || fail "no exchange file of $1"
  iconv -f cp1251 -t utf-8 "$mef" | sed -n 's/^ADD POINT .*=\([-0-9.]*\) .*/\1/p' | awk '{printf "%s ", $1 + 0}'
}

clipboard() {
  say "clipboard: $(printf '%s' "$1" | head -c 60 | tr '\n' ' ')"
  # xclip serves the selection until another program takes it; its output is not waited for.
  printf '%s' "$1" | xclip -selection clipboard -i >/dev/null 2>&1 &
  wait_until 5 sh -c 'xclip -selection clipboard -o >/dev/null 2>&1' || fail "the clipboard did not take the text"
}

start() {
  say "start morvalen $*"
  (cd "$E2E_WORK" && exec "$E2E_BIN/morvalen" -m -rd "$@" >"$E2E_OUT/program.out" 2>&1) &
  E2E_PID=$!
}

# Closes the program's windows by keys and waits for it to end.
wait_exit() {
  local secs="${1:-$E2E_TIMEOUT}"
  say "wait for the program to end"
  local end=$((SECONDS + secs))
  while kill -0 "$E2E_PID" 2>/dev/null; do
    [ "$SECONDS" -ge "$end" ] && fail "the program did not end within ${secs}s"
    sleep 0.05
  done
  E2E_PID=""
}
