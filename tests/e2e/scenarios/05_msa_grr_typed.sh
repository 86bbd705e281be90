# A gauge R&R study typed in by keys: a new MSA dataset, a GRR study of 3 operators (named
# factors) x 10 parts x 3 trials, each operator's 30 values typed into the trial x part grid,
# computed by the average-and-range method, reported, saved; %GRR and ndc in the program's report
# equal the batch command's figures for the saved file, and the file holds the typed values.

start
wait_window '^Информация$'
keys Return
wait_window '^Morvalen'
alt ф
keys Cyrillic_de
wait_window '^Требуется подтверждение$'
keys Return
wait_window 'Новый MSA 1'
shot msa_page
alt с
wait_window 'Создание обследования'
shot kind_chooser
keys Return
wait_window '^Новое обследование MSA'
shot editor_initial
# Named factors as the operators; the default 3 trials and 10 parts.
alt ф
alt з
wait_window '^Новое обследование MSA'
shot editor_data

# Operator o's value of part p in trial t, in thousandths over 10: the parts 7 apart, the
# operators 2 apart, a little repeatability noise.
value() {
  local o="$1" t="$2" p="$3" v
  v=$((10000 + p * 7 + o * 2 + (p * 3 + t * 2 + o) % 5 - 2))
  printf '%d,%03d' $((v / 1000)) $((v % 1000))
}
typed=""
for o in 1 2 3; do
  alt_for а '^Новый контролер$'
  text "Оператор $o"
  alt р
  # The first two operators' values confirmed with Enter, the third's with Tab (the last with
  # Enter): a gauge sends one of the two after every reading.
  for t in 1 2 3; do
    for p in $(seq 1 10); do
      v=$(value "$o" "$t" "$p")
      typed+="${v/,/.} "
      text "$v"
      if [ "$o" -lt 3 ] || { [ "$t" -eq 3 ] && [ "$p" -eq 10 ]; }; then keys Return; else keys Tab; fi
    done
  done
  [ "$o" -eq 1 ] && shot operator_typed
  keys Return
  wait_gone '^Новый контролер$'
  wait_window '^Новое обследование MSA'
done
shot operators
# The average-and-range method on the calculation page (a page back), then the results page
# (four pages on) and the study's report.
keys ctrl+shift+Tab
alt м
keys End
shot method
keys ctrl+Tab ctrl+Tab ctrl+Tab ctrl+Tab
shot results
alt т
wait_window '^Отчет'
shot report
close_window '^Отчет'
wait_window '^Новое обследование MSA'
# The study's name on the identification page (five pages back), then OK by Enter.
keys ctrl+shift+Tab ctrl+shift+Tab ctrl+shift+Tab ctrl+shift+Tab ctrl+shift+Tab
alt н
text 'Микрометр МК-25'
keys Return
wait_gone '^Новое обследование MSA'
wait_window 'Новый MSA 1'
keys ctrl+s
wait_window '^Сохранение файла$'
text grr.msa
keys Return
wait_gone '^Сохранение файла$'
wait_file "$E2E_WORK/grr.msa"

# The figures of the program's report and of the batch command for the saved file.
report=$(find "$E2E_HOME" -name '*.htm' | head -n 1)
[ -n "$report" ] || fail "no report in $E2E_HOME"
text_of_report=$(iconv -f cp1251 -t utf-8 "$report" | sed 's/<[^>]*>/ /g')
shown_grr=$(grep -o 'GRR=[0-9.]*%' <<<"$text_of_report" | head -n 1 | tr -dc '0-9.' || true)
shown_ndc=$(grep -o 'ndc = [0-9.]*' <<<"$text_of_report" | head -n 1 | tr -dc '0-9.' || true)
[ -n "$shown_grr" ] && [ -n "$shown_ndc" ] || fail "no GRR or ndc in the report $report"
cli msa-study "$E2E_WORK/grr.msa" --study 1
batch_grr=$(grep -o '"pctGRR": *[-0-9.e+]*' <<<"$CLI_OUT" | head -n 1 | sed 's/.*: *//')
batch_ndc=$(grep -o '"ndc": *[-0-9.e+]*' <<<"$CLI_OUT" | head -n 1 | sed 's/.*: *//')
[ "$(printf '%.1f' "$batch_grr")" = "$shown_grr" ] || fail "%GRR: the report shows $shown_grr, the batch command $batch_grr"
[ "$(printf '%.2f' "$batch_ndc")" = "$shown_ndc" ] || fail "ndc: the report shows $shown_ndc, the batch command $batch_ndc"
say "ok: %GRR $shown_grr and ndc $shown_ndc as the batch command computes them"
# Every typed value is in the file: 90 of them, with the mean of what was typed.
expect_json count 90
typed_mean=$(tr ' ' '\n' <<<"$typed" | awk 'NF {s += $1; n++} END {printf "%.6f", s / n}')
file_mean=$(grep -o '"grandMean": *[-0-9.e+]*' <<<"$CLI_OUT" | head -n 1 | sed 's/.*: *//')
[ "$(printf '%.6f' "$file_mean")" = "$typed_mean" ] || fail "the file's mean $file_mean, the typed values' $typed_mean"
say "ok: the 90 typed values, mean $typed_mean"
