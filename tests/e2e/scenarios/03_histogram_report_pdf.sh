# The histogram of a one-parameter dataset opens by its key with Cp and Cpk in its statistics; the
# dataset's report (its first use: the dataset's own report kind, no choosing) goes to PDF from the
# viewer by keys, and every page keeps its content inside the printable width, with the report's
# numbers whole.

shaft_table "$E2E_WORK/shaft.csv"
cli create "$E2E_WORK/shaft.mvl" --from-csv "$E2E_WORK/shaft.csv" --tolerance Diameter=9.9:10.1 --process Shaft

start "$E2E_WORK/shaft.mvl"
wait_window '^Информация$'
keys Return
wait_window 'Shaft'
keys ctrl+g
wait_window '^Гистограмм'
shot histogram
keys Escape
wait_window 'Shaft'

keys ctrl+r
wait_window '^Настройки отчета'
shot report_settings
keys Return
wait_window '^Отчет - '
shot report_viewer
export_report_pdf "$E2E_WORK/report.pdf" 60
wait_window '^Morvalen'

# Pictures and tables stay within the 15 mm margins of every page.
expect_pdf_inside "$E2E_WORK/report.pdf" 15
pdftoppm -r 50 -png "$E2E_WORK/report.pdf" "$E2E_OUT/page"
# Every number of the report's tables is whole in the PDF's text.
report=$(find "$E2E_HOME" -name '*.htm' -newer "$E2E_WORK/shaft.mvl" | head -n 1)
[ -n "$report" ] || fail "no report file in $E2E_HOME"
pdftotext -raw "$E2E_WORK/report.pdf" "$E2E_WORK/report.txt"
missing=0
checked=0
for number in $(iconv -f cp1251 -t utf-8 "$report" 2>/dev/null | grep -o '<td[^>]*>[-0-9.,]\{4,\}</td>' |
  sed 's/<[^>]*>//g' | sort -u | head -n 200); do
  checked=$((checked + 1))
  grep -qF -- "$number" "$E2E_WORK/report.txt" || { say "not whole in the PDF: $number"; missing=$((missing + 1)); }
done
[ "$checked" -gt 10 ] || fail "only $checked numbers found in the report $report"
[ "$missing" -eq 0 ] || fail "$missing numbers of the report are not whole in the PDF"
say "ok: the report's $checked numbers are whole in the PDF"
