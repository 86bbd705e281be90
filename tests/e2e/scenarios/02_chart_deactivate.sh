# The X̄-R chart of a dataset with one parameter and one block opens by its key with no choice to
# make; the point information shows; a sample deactivated on the chart is inactive in the saved
# file, and the dataset's tab shows the modified mark as soon as it happened.

# 25 samples of 5 values, the tenth far off (a run test fires on it).
shaft_table "$E2E_WORK/shaft.csv" 10
cli create "$E2E_WORK/shaft.mvl" --from-csv "$E2E_WORK/shaft.csv" --tolerance Diameter=9.9:10.1 --process Shaft
cli info "$E2E_WORK/shaft.mvl"
expect_json activeSamples 25

start "$E2E_WORK/shaft.mvl"
wait_window '^Информация$'
keys Return
wait_window 'Shaft'
keys ctrl+1
wait_window '^Контрольн'
shot chart
# The first point chosen by Home, its information by Ctrl+I.
keys Home ctrl+i
wait_window 'Информация о точке'
shot point_information
keys Escape
wait_window '^Контрольн'
# The tenth sample: Home to the first point, nine steps right.
keys Home Right Right Right Right Right Right Right Right Right
keys ctrl+d
shot deactivated
keys Escape
wait_window '^Morvalen'
shot modified_mark
keys ctrl+s
wait_until 10 sh -c "[ \"\$(\"$E2E_CLI_DIR/morvalen-cli\" info \"$E2E_WORK/shaft.mvl\" | grep -c '\"activeSamples\": 24')\" = 1 ]" ||
  fail "the saved file does not show the sample inactive"
cli info "$E2E_WORK/shaft.mvl"
expect_json activeSamples 24
