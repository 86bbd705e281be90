# Measurements from a workbook, an OpenDocument sheet and the clipboard go into a block through
# the block window's dialogs, by keys. Each sheet has a heading row, more columns than the dataset
# has parameters (a row number, an operator, a length) and the diameters written with a decimal
# comma; the diameter's column is found by its heading and split into samples of the block's
# size. A column of numbers pasted from another program goes to the current parameter.

# The dataset: one parameter "Диаметр", a block "Смена 1" of one sample of five.
printf 'Диаметр\n10.001\n10.002\n10.003\n10.004\n10.005\n' >"$E2E_WORK/first.csv"
cli create "$E2E_WORK/lot.mvl" --from-csv "$E2E_WORK/first.csv" --block 'Смена 1' --sample-size 5 \
  --tolerance Диаметр=9.9:10.1 --process Lot
expected="10.001 10.002 10.003 10.004 10.005 "

# Twenty diameters in each sheet, the .xlsx's near 10.01, the .ods's near 10.02.
sheet() {
  local base="$1" i v
  echo '№;Оператор;Диаметр;Длина'
  for i in $(seq 1 20); do
    v=$((base + i % 7))
    printf '%d;Иванов;%d,%03d;50.%d\n' "$i" $((v / 1000)) $((v % 1000)) "$i"
  done
}
sheet 10010 | workbook "$E2E_WORK/march.xlsx"
sheet 10020 | workbook "$E2E_WORK/april.ods"
for base in 10010 10020; do
  expected+=$(sheet "$base" | tail -n +2 | cut -d';' -f3 | tr ',' '.' | awk '{printf "%s ", $1 + 0}')
done

start "$E2E_WORK/lot.mvl"
wait_window '^Информация$'
keys Return
wait_window 'Lot'
# The block list by its caption's letter, the block by Enter.
alt б
keys Return
wait_window '^Блок данных "Смена 1"$'

# One import step: the file dialog from the import dialog, the path typed, the split into samples
# of 5 by keys, OK; then the question of what is bound.
import_sheet() {
  local path="$1"
  alt ф
  wait_window '^Импорт данных SPC из файла$'
  alt в
  wait_window '^Файл данных SPC$'
  text "$path"
  keys Return
  wait_window '^Импорт данных SPC из файла$'
  shot "import_$(basename "$path")"
  alt с
  keys Home Down
  alt р
  keys ctrl+a
  text 5
  keys Return
  wait_window '^Требуется подтверждение$'
  shot "question_$(basename "$path")"
  keys Return
  wait_gone '^Импорт данных SPC из файла$'
  wait_window '^Блок данных "Смена 1"$'
  shot "loaded_$(basename "$path")"
}
import_sheet "$E2E_WORK/march.xlsx"
import_sheet "$E2E_WORK/april.ods"

# Five numbers copied in another program, pasted as one new sample of the current parameter
# (the cell in front is the first sample's diameter).
clipboard $'10,031\n10,032\n10,033\n10,034\n10,035\n'
expected+="10.031 10.032 10.033 10.034 10.035 "
keys ctrl+v
wait_window '^Импорт из буфера обмена'
shot paste
# Added as new samples; the column is one sample's points (rows and columns swapped).
alt д
alt м
shot paste_swapped
keys Return
wait_window '^Требуется подтверждение$'
keys Return
wait_window '^Информация$'
keys Return
wait_gone '^Импорт из буфера обмена'
wait_window '^Блок данных "Смена 1"$'
shot pasted

alt з
wait_gone '^Блок данных'
wait_window 'Lot'
before=$(file_stamp "$E2E_WORK/lot.mvl")
keys ctrl+s
wait_rewritten "$E2E_WORK/lot.mvl" "$before"
cli info "$E2E_WORK/lot.mvl"
expect_json samples 10
expect_json points 50
values=$(file_values "$E2E_WORK/lot.mvl")
[ "$values" = "$expected" ] || fail "the file holds $values instead of $expected"
say "ok: the 50 values of the three imports, in order"
