#!/usr/bin/env bash
# Whole-process load figures on the files bench/make_load_files.sh makes (and the 24.6 MB file
# of spc_file_bench, copied there as large-24m.mvl when present): for each file its size, the
# median wall time of `morvalen-cli info` over the rounds, the throughput of file bytes, the
# peak memory (maximum resident set) and its ratio to the file's size; then `capability` on
# the 4 million values, and `create --from-csv` on the two 16 MB tables (reading, building and
# saving the data file, with its flush to the disk; each round makes a new file: the previous
# one is removed and the folder flushed before the clock starts, as replacing a file of 28 MB
# adds the file system's freeing of it, 10-17 ms here).
#   bench/load_figures.sh build/src/cli/morvalen-cli [folder] [rounds]
set -euo pipefail
cli="$(realpath "$1")"
dir="${2:-/tmp/mv-load-files}"
rounds="${3:-3}"
fresh=""  # a file to remove before each round
measure() {  # ARGS...: "median-seconds peak-kB" over the rounds (wall time to the microsecond)
  local times=() peaks=() start end
  for _ in $(seq "$rounds"); do
    if [ -n "$fresh" ]; then
      rm -f "$fresh"
      sync -f "$(dirname "$fresh")"
    fi
    start=$(date +%s%N)
    /usr/bin/time -o "$stats" -f "%M" "$cli" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(awk -v d=$((end - start)) 'BEGIN { printf "%.6f", d / 1e9 }')")
    peaks+=("$(tail -1 "$stats")")
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")" \
    "$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")"
}
stats="$(mktemp)"
trap 'rm -f "$stats"' EXIT
read -r load1 _ </proc/loadavg
echo "$cli, median of $rounds, load average $load1"
printf '%-22s %10s %9s %10s %10s %7s\n' file MB "info ms" "MB/s" "peak MB" ratio
for f in large-24m values-4m values-1m-5 individual-200k; do
  path="$dir/$f.mvl"
  [ -f "$path" ] || continue
  size=$(stat -c %s "$path")
  read -r t kb < <(measure info "$path")
  awk -v f="$f" -v s="$size" -v t="$t" -v kb="$kb" 'BEGIN {
    printf "%-22s %10.1f %9.1f %10.0f %10.1f %7.2f\n", f, s / 1e6, t * 1000, (t > 0 ? s / 1e6 / t : 0), kb * 1024 / 1e6, kb * 1024 / s }'
done
if [ -f "$dir/values-4m.mvl" ]; then
  read -r t kb < <(measure capability "$dir/values-4m.mvl" --param 1)
  awk -v t="$t" -v kb="$kb" 'BEGIN { printf "capability values-4m: %.2f s, peak %.0f MB\n", t, kb * 1024 / 1e6 }'
fi
for f in table-dot table-comma; do
  path="$dir/$f.csv"
  [ -f "$path" ] || continue
  size=$(stat -c %s "$path")
  fresh="$dir/$f-made.mvl"
  read -r t kb < <(measure create "$fresh" --from-csv "$path")
  fresh=""
  awk -v f="$f" -v s="$size" -v t="$t" -v kb="$kb" 'BEGIN {
    printf "create --from-csv %s: %.1f MB in %.1f ms, %.0f MB/s, peak %.0f MB\n", f, s / 1e6, t * 1000, s / 1e6 / t, kb * 1024 / 1e6 }'
  rm -f "$dir/$f-made.mvl"
done
