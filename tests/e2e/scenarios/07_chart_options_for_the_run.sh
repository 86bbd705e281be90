# The chart options set by keys in one chart window hold for the next chart window of the run:
# they live in the run's session, not in the window. The picture copied from the chart (Ctrl+C)
# changes when the first switch of the options (the control limits) is turned off with the space
# bar, and a chart window opened afterwards copies the same changed picture.

shaft_table "$E2E_WORK/shaft.csv" 10
cli create "$E2E_WORK/shaft.mvl" --from-csv "$E2E_WORK/shaft.csv" --tolerance Diameter=9.9:10.1 --process Shaft

# Ctrl+C in the chart window, and the picture it put on the clipboard saved as FILE.
copied_picture() {
  local file="$1"
  clipboard "-"
  keys ctrl+c
  wait_until 10 sh -c 'xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png' ||
    fail "no picture on the clipboard"
  xclip -selection clipboard -t image/png -o >"$file" 2>/dev/null || fail "the picture could not be read"
  [ -s "$file" ] || fail "an empty picture"
}

start "$E2E_WORK/shaft.mvl"
wait_window '^Информация$'
keys Return
wait_window 'Shaft'
keys ctrl+1
wait_window '^Контрольн'
copied_picture "$E2E_OUT/before.png"

keys F6
wait_window '^Параметры контрольных карт$'
shot chart_options
# The first switch has the focus: the control limits, on by default.
keys space Return
wait_gone '^Параметры контрольных карт$'
wait_window '^Контрольн'
copied_picture "$E2E_OUT/without_limits.png"
cmp -s "$E2E_OUT/before.png" "$E2E_OUT/without_limits.png" && fail "turning the control limits off changed nothing"

keys ctrl+w
wait_gone '^Контрольн'
wait_window 'Shaft'
keys ctrl+1
wait_window '^Контрольн'
shot second_chart
copied_picture "$E2E_OUT/second_window.png"
cmp -s "$E2E_OUT/without_limits.png" "$E2E_OUT/second_window.png" ||
  fail "the next chart window did not keep the options of the run"
