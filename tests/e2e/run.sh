#!/usr/bin/env bash
# Runs one end-to-end scenario: tests/e2e/run.sh BUILD_DIR SCENARIO.sh
#
# A display of its own (Xvfb on a free display number, 1280x800 unless E2E_SCREEN says
# otherwise) with the openbox window manager, a fresh program folder (MORVALEN_HOME) and a
# private runtime folder. Screenshots and the program's output stay in
# BUILD_DIR/e2e/<scenario>/. With E2E_VISIBLE=1 the scenario runs on the display already in
# DISPLAY instead, so that a person can watch it.
set -euo pipefail
build="$(cd "$1" && pwd)"
scenario="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
name="$(basename "$scenario" .sh)"

export E2E_BIN="$build/src/ui"
[ -x "$E2E_BIN/morvalen" ] || { echo "no program in $E2E_BIN" >&2; exit 1; }
# morvalen-cli lives beside its own sources.
export E2E_CLI_DIR="$build/src/cli"
export E2E_TOOLS="$build/tests"
export E2E_OUT="$build/e2e/$name"
rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT/home" "$E2E_OUT/work"
export E2E_HOME="$E2E_OUT/home" E2E_WORK="$E2E_OUT/work" E2E_SOURCE="$(cd "$here/../.." && pwd)"
export MORVALEN_HOME="$E2E_HOME"
runtime="$(mktemp -d)"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER

pids=()
cleanup() {
  local status=$?
  [ -n "${E2E_PID:-}" ] && kill "$E2E_PID" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runtime"
  exit $status
}
trap cleanup EXIT

if [ "${E2E_VISIBLE:-}" != 1 ]; then
  mkfifo "$runtime/display"
  # A scenario may ask for a screen of its own size with a line "# screen: WIDTHxHEIGHT".
  screen="$(sed -n 's/^# screen: \([0-9]*x[0-9]*\)$/\1/p' "$scenario" | head -n 1)"
  Xvfb -displayfd 3 -screen 0 "${screen:-${E2E_SCREEN:-1280x800}}x24" -nolisten tcp -noreset 3>"$runtime/display" \
    >"$E2E_OUT/xvfb.log" 2>&1 &
  pids+=($!)
  number=""
  read -r -t 20 number <"$runtime/display" || true
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; cat "$E2E_OUT/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$number"
  # The keymap first: a window manager that is already running re-reads its keys at every change
  # of it, which holds up the mapping of new windows for half a minute.
  xmodmap "$here/cyrillic.xmodmap"
  openbox --sm-disable >"$E2E_OUT/openbox.log" 2>&1 &
  pids+=($!)
  # The window manager is up once it has named itself on the root window.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi

. "$here/lib.sh"
say "scenario $name on display $DISPLAY"
cd "$E2E_WORK"
. "$scenario"
say "scenario $name passed"
