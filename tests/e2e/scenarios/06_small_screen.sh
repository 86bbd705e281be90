# screen: 1024x700
# On a 1024x700 screen every window of the everyday job opens wholly on the screen: the main
# window, the chart, the histogram, the report settings and viewer, the block and sample windows,
# the file import dialog, the MSA page, the study kind chooser, the study editor and its operator
# dialog.

shaft_table "$E2E_WORK/shaft.csv"
cli create "$E2E_WORK/shaft.mvl" --from-csv "$E2E_WORK/shaft.csv" --tolerance Diameter=9.9:10.1 --process Shaft

start "$E2E_WORK/shaft.mvl"
wait_window '^Информация$'
keys Return
wait_window 'Shaft'
expect_fits

keys ctrl+1
wait_window '^Контрольн'
shot chart
expect_fits
keys Escape
wait_window 'Shaft'

keys ctrl+g
wait_window '^Гистограмм'
shot histogram
expect_fits
keys Escape
wait_window 'Shaft'

keys ctrl+r
wait_window 'отчет'
shot report_settings
expect_fits
keys Return
wait_window '^Отчет - '
shot report_viewer
expect_fits
keys Escape
wait_window 'Shaft'

# The block: its list takes the focus by its label, Enter opens it.
alt б
keys Return
wait_window '^Блок данных'
shot block_window
expect_fits
alt о
wait_window '^Выборка 1/25'
shot sample_window
expect_fits
keys Escape
wait_window '^Блок данных'
alt ф
wait_window '^Импорт данных SPC из файла$'
shot file_import
expect_fits
keys Escape
wait_window '^Блок данных'
alt з
wait_window 'Shaft'

# A new MSA dataset: the study editor of a GRR study and its operator dialog.
alt ф
keys Cyrillic_de
wait_window '^Требуется подтверждение$'
keys Return
wait_window 'Новый MSA 1'
expect_fits
alt с
wait_window 'Создание обследования'
expect_fits
keys Return
wait_window '^Новое обследование MSA'
shot msa_editor
expect_fits
alt ф
alt з
alt_for а '^Новый контролер$'
shot msa_operator
expect_fits
keys Escape
wait_window '^Новое обследование MSA'
