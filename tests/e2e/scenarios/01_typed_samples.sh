# A new dataset typed in by keys: a parameter with a tolerance, a block of fixed size 5, ten
# samples of five values confirmed with Enter and five with Tab (a gauge that types sends one of
# the two after every reading), saved, closed, opened again from the dataset history; the file
# holds 15 samples of 5 points with the typed values.

start
wait_window '^Информация$'
keys Return
wait_window '^Morvalen'
keys ctrl+n
wait_window '^Требуется подтверждение$'
keys Return
wait_window 'Новый SPC 1'

alt м
wait_window '^Новый количественный параметр$'
text Diameter
alt д
keys ctrl+a
text 3
alt у
text 9,9
alt в
text 10,1
keys Return
wait_gone 'количественный параметр'

alt ы
wait_window 'блок'

text 'Shift 1'
alt о
text 5
keys Return
wait_gone '^Новый блок'
# A new block opens its window at once.
wait_window '^Блок данных "Shift 1"$'
alt д
wait_window '^Выборка 1 \(новая\)'
shot sample_window
# The first sample's time typed over the field's whole text, then back to the points.
alt в
keys ctrl+a
text 0815
alt з

# The values: 10 + a small deviation, typed with a decimal comma, 5 to a sample. After the fifth
# value the block's sample size is reached and the next sample comes up by itself.
value() { local n=$((10000 + (($1 * 7 + $2 * 3) % 20) - 10)); printf "%d,%03d" $((n / 1000)) $((n % 1000)); }
expected=""
for sample in $(seq 1 15); do
  confirm=Return
  [ "$sample" -gt 10 ] && confirm=Tab
  wait_window "^Выборка $sample \\(новая\\)"
  for point in 1 2 3 4 5; do
    v=$(value "$sample" "$point")
    text "$v"
    keys "$confirm"
    expected+="${v/,/.} "
  done
done
wait_window '^Выборка 16 \(новая\)'
shot sample_16
# Escape leaves the new sample that got no value; the block window is closed by its button.
keys Escape
wait_window '^Блок данных "Shift 1"$'
alt з
wait_gone '^Блок данных'
wait_window 'Новый SPC 1'
keys ctrl+s
wait_window '^Сохранение файла$'
text typed.mvl
keys Return
wait_gone '^Сохранение файла$'
wait_file "$E2E_WORK/typed.mvl"
wait_window 'typed'
keys ctrl+w
wait_window '^Morvalen 0[.0-9]*$'

# Opened again from the dataset history: the first entry, Enter.
keys ctrl+h
wait_window '^История наборов данных$'
shot history
keys Return
wait_window 'typed'
shot reopened

cli info "$E2E_WORK/typed.mvl"
expect_json samples 15
expect_json points 75
cli export "$E2E_WORK/typed.mvl" --mef "$E2E_WORK/typed.mef"
typed=$(file_values "$E2E_WORK/typed.mvl")
wanted=$(for v in $expected; do echo "$v"; done | awk '{printf "%s ", $1 + 0}')
[ "$typed" = "$wanted" ] || fail "the file holds other values: $typed instead of $wanted"
say "ok: the 75 typed values, in order"
# Each new sample took the time it was typed at, not the first one's.
times=$(iconv -f cp1251 -t utf-8 "$E2E_WORK/typed.mef" | grep -c '^\* TIME=')
distinct=$(iconv -f cp1251 -t utf-8 "$E2E_WORK/typed.mef" | grep '^\* TIME=' | sort -u | wc -l)
[ "$times" -eq 15 ] && [ "$distinct" -gt 1 ] || fail "the samples' times: $distinct different of $times"
say "ok: $distinct different sample times"
first=$(iconv -f cp1251 -t utf-8 "$E2E_WORK/typed.mef" | sed -n 's/^\* TIME=//p' | head -n 1)
case "$first" in 08:15:*) say "ok: the first sample's typed time $first" ;; *) fail "the first sample's time is $first, not 08:15" ;; esac
