#!/usr/bin/env bash
# Makes the data files the load and memory figures of docs/performance.md are taken on, in a folder
# (default /tmp/mv-load-files), with the given morvalen-cli:
#   values-4m.mvl   4 million values of one parameter, 20 blocks x 1000 samples x 200 points
#   values-1m-5.mvl 1 million values of one parameter, 200 blocks x 1000 samples x 5 points
#                   (the most samples of 5 a dataset may hold)
#   individual-200k.mvl  200 000 individual values, 200 blocks x 1000 one-point samples
#   table-dot.csv, table-comma.csv  the two 16 MB tables of csv_table_bench, which
#                   load_figures.sh makes data files from with `create --from-csv`
# The 24.6 MB file of spc_file_bench is written by the benchmark itself (BM_LoadFromDisk) to
# the temporary folder as mv-bench-large.mvl.
#   bench/make_load_files.sh build/src/cli/morvalen-cli [folder]
set -euo pipefail
cli="$(realpath "$1")"
out="${2:-/tmp/mv-load-files}"
mkdir -p "$out"
cd "$out"
python3 - <<'PY'
import random
r = random.Random(4)
def table(name, blocks, samples, points):
    with open(name, "w") as f:
        f.write("block;sample;Диаметр\n")
        for b in range(1, blocks + 1):
            for s in range(1, samples + 1):
                for _ in range(points):
                    f.write(f"Б{b};{s};{round(r.gauss(20, 0.01), 4)}\n")
table("values-4m.csv", 20, 1000, 200)
table("values-1m-5.csv", 200, 1000, 5)
table("individual-200k.csv", 200, 1000, 1)

# The tables of csv_table_bench, value for value: comma-delimited with decimal points, and
# semicolon-delimited with decimal commas, dates and times.
def bench_table(name, comma):
    d, point = (";", ",") if comma else (",", ".")
    rows = ["block;sample;date;time;D1;D2;D3;D4;D5\r\n" if comma else "block,sample,D1,D2,D3,D4,D5\n"]
    size, state, row = len(rows[0]), 1, 0
    while size < 16 << 20:
        sample, block = row // 5 % 1000, row // 5000
        line = f"B{block}{d}S{sample}"
        if comma:
            line += f";{1 + sample % 28}.03.2024;{8 + sample % 10}:15"
        for _ in range(5):
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            t = 19000 + (state >> 8) % 2000
            line += f"{d}{t // 1000}{point}{t % 1000:03d}"
        line += "\r\n" if comma else "\n"
        rows.append(line)
        size += len(line.encode())
        row += 1
    with open(name, "w", newline="") as f:
        f.write("".join(rows))
bench_table("table-dot.csv", False)
bench_table("table-comma.csv", True)
PY
common=(--fixed-time "08.03.2024 17:00" --id 240308170 --overwrite)
"$cli" create values-4m.mvl --from-csv values-4m.csv "${common[@]}" >/dev/null
"$cli" create values-1m-5.mvl --from-csv values-1m-5.csv "${common[@]}" >/dev/null
"$cli" create individual-200k.mvl --from-csv individual-200k.csv "${common[@]}" --individual >/dev/null
rm -f values-4m.csv values-1m-5.csv individual-200k.csv
ls -l "$out"/*.mvl "$out"/*.csv
