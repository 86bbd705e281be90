#!/usr/bin/env bash
# The compile time of single translation units, from the build folder's compile_commands.json:
# each command run N times (default 3) with the compiler cache off; the medians of the wall time
# and of the CPU time (user + system, which a busy machine inflates less) printed with the load
# average before the first run. The object goes to a scratch file, so the build is untouched.
# Needs python3 (to read the compile commands).
#   scripts/time_compile.sh build tests/cli/capability_command_test.cpp tests/ui/chart_window_test.cpp
#   MV_TIME_RUNS=5 scripts/time_compile.sh build src/cli/cli.cpp
set -euo pipefail
dir="$1"
shift
runs="${MV_TIME_RUNS:-3}"
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for file in "$@"; do
  command="$(python3 - "$dir/compile_commands.json" "$root/$file" "$scratch/out.o" <<'PY'
import json, shlex, sys
entries, wanted, out = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
for e in entries:
    if e["file"] == wanted:
        args = shlex.split(e["command"])
        if args and args[0].endswith("ccache"):
            args = args[1:]
        args[args.index("-o") + 1] = out
        print("cd " + shlex.quote(e["directory"]) + " && " + shlex.join(args))
        break
PY
)"
  [ -n "$command" ] || { echo "$file: not in $dir/compile_commands.json" >&2; exit 1; }
  read -r load _ </proc/loadavg
  walls=()
  cpus=()
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s.%N)
    cpu="$(CCACHE_DISABLE=1 bash -c "TIMEFORMAT=%U+%S; time ($command)" 2>&1 >/dev/null | tail -1)"
    end=$(date +%s.%N)
    walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    cpus+=("$(awk -v t="$cpu" 'BEGIN { split(t, p, "+"); printf "%.3f", p[1] + p[2] }')")
  done
  wall="$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
  cpu="$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
  printf '%-45s wall %6.2f s  CPU %6.2f s  (median of %d; load %s)\n' "$file" "$wall" "$cpu" "$runs" "$load"
done
