# A report with a large table: the user adds a report kind with the source data (from the report
# settings, by keys), reports a block of 300 samples × 5 points and exports the report from the
# viewer to PDF. On every page that holds rows of the source-data table the table's head comes
# first; every row of the table is in the PDF once, in order, none lost at a page break; every
# page keeps its content inside the printable width.

# 300 samples of 5 lengths, each value different from every other (4 decimals), so that a row
# printed twice or dropped shows; each sample a minute after the one before.
{
  echo 'sample,date,time,Length'
  for s in $(seq 1 300); do
    for p in 1 2 3 4 5; do
      k=$(((s - 1) * 5 + p))
      v=$((99000 + k * 37 % 2000))
      printf '%d,02.03.2026,%02d:%02d,%d.%04d\n' "$s" $((6 + s / 60)) $((s % 60)) $((v / 10000)) $((v % 10000))
    done
  done
} >"$E2E_WORK/lengths.csv"
cli create "$E2E_WORK/lengths.mvl" --from-csv "$E2E_WORK/lengths.csv" --tolerance Length=9.9:10.1 \
  --unit Length=mm --process Rod

# The source-data table as the report writes it: a row naming each sample (in bold) with its time,
# then a row per point (its number and value).
awk -F, 'NR > 1 {
  if ($1 != last) { print "Выборка " $1 ": " $2 " " $3; last = $1; n = 0 }
  print ++n " " $4
}' "$E2E_WORK/lengths.csv" >"$E2E_WORK/expected.txt"

start "$E2E_WORK/lengths.mvl"
wait_window '^Информация$'
keys Return
wait_window 'lengths\.mvl'
keys ctrl+r
wait_window '^Настройки отчета'
# "Изменить" of the report kind: the dataset's list of kinds, where "Добавить..." makes a new one.
alt_for и '^Шаблоны отчетов по '
alt_for д '^Шаблон отчета по '
alt н
text 'Замеры полностью'
# A new kind has the process picture, the parameter table and the footer; the source data is
# switched on by its letter.
alt и
# The parameter table needs a column: the page of columns, its list by its label's letter, a
# column ticked with the space bar.
alt 3
alt о
keys Down space
alt 1
# A box ticked by its letter takes its click 100 ms later, on the program's clock: the fonts
# dialog, opened and closed, shows that the editor has handled every key before OK.
alt_for ф '^Шрифты отчета$'
keys Escape
wait_gone '^Шрифты отчета$'
wait_window '^Шаблон отчета по '
shot report_kind
# OK by Return from the name's field (Return on the fonts button would open it again).
alt н
keys Return
wait_window '^Шаблоны отчетов по '
shot report_kinds
# OK chooses the new kind (the list's current row) for this report.
keys Return
wait_window '^Настройки отчета'
shot report_settings
keys Return
wait_window '^Отчет - ' 90
shot report_viewer
export_report_pdf "$E2E_WORK/report.pdf" 90
wait_window '^Morvalen'

expect_pdf_inside "$E2E_WORK/report.pdf" 15
pdftoppm -r 50 -png "$E2E_WORK/report.pdf" "$E2E_OUT/page"

# The PDF's text page by page; the table starts at its section's heading.
pages=$(pdfinfo "$E2E_WORK/report.pdf" | awk '/^Pages:/ {print $2}')
[ "${pages:-0}" -gt 2 ] || fail "the report has ${pages:-no} pages: the source data is missing"
for page in $(seq 1 "$pages"); do
  echo "@page $page"
  pdftotext -f "$page" -l "$page" -raw -nopgbrk "$E2E_WORK/report.pdf" -
done >"$E2E_WORK/report.txt"
# The table's rows in the order printed; the pages whose rows come before the table's head, the
# pages with the head and no rows, and the rows after the report's footer.
awk -v rows="$E2E_WORK/rows.txt" '
  /^@page / { page = $2; head = 0; next }
  /^Исходные данные$/ { table = 1; next }
  !table { next }
  /^Отчет создан / { footer++; next }
  /^Замер( |$)/ { head = 1; headed[page] = 1; next }
  /^Выборка [0-9]+/ || /^[1-5] [0-9]+\.[0-9][0-9][0-9][0-9]$/ {
    if (!head) headless[page] = 1
    if (footer) late++
    seen[page] = 1
    print > rows
  }
  END {
    for (p in seen) n++
    for (p in headed) if (!(p in seen)) empty = empty " " p
    for (p in headless) bad = bad " " p
    printf "%d %d %d\n%s\n%s\n", n, footer, late, bad, empty
  }' "$E2E_WORK/report.txt" >"$E2E_WORK/table_pages.txt"
{
  read -r table_pages footers late
  read -r headless
  read -r empty
} <"$E2E_WORK/table_pages.txt"
[ "$table_pages" -gt 1 ] || fail "the source data fills $table_pages page(s); expected it to go on over pages"
[ -z "$headless" ] || fail "pages with rows of the source data before its head: $headless"
[ -z "$empty" ] || fail "pages with the source data's head and none of its rows: $empty"
[ "$footers" -eq 1 ] && [ "$late" -eq 0 ] || fail "the footer is printed $footers time(s), $late rows after it"
say "ok: the head leads each of the $table_pages pages of the source data"
if ! cmp -s "$E2E_WORK/expected.txt" "$E2E_WORK/rows.txt"; then
  diff "$E2E_WORK/expected.txt" "$E2E_WORK/rows.txt" | head -n 20
  fail "the source data's rows in the PDF differ from the samples (above: expected < > printed)"
fi
say "ok: the $(wc -l <"$E2E_WORK/expected.txt") rows of the source data are printed once each, in order"
