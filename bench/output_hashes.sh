#!/usr/bin/env bash
# The hashes of every batch command's output (standard output, error stream and exit code) on
# examples/demo.mvl and on the files bench/make_load_files.sh makes, one line a command, so
# that two builds can be compared: record the lines with one build, then with the other, and
# diff them. The files are read from the folder under their bare names (demo.mvl is copied
# there, or the file MV_DEMO names, so that both builds read the same demo), so the outputs do
# not depend on where the folder is.
#   bench/output_hashes.sh build/src/cli/morvalen-cli [folder] > after.txt
#   diff before.txt after.txt
set -euo pipefail
cli="$(realpath "$1")"
dir="${2:-/tmp/mv-load-files}"
cp "${MV_DEMO:-$(dirname "$0")/../examples/demo.mvl}" "$dir/demo.mvl"
cd "$dir"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

run() {  # ARGS...: "<hash of stdout> <hash of stderr> <exit code>  <command>"
  local code=0
  "$cli" "$@" >"$scratch/out" 2>"$scratch/err" || code=$?
  # A filter changed by the command is stamped with the moment it ran: that line is left out.
  printf '%s %s %3d  %s\n' "$(grep -v '"changedAt": ' "$scratch/out" | sha256sum | cut -c1-16)" "$(sha256sum <"$scratch/err" | cut -c1-16)" \
    "$code" "$*"
}

# A command that writes files into the folder "$scratch/o": the hash of its standard output and
# of every file it wrote (in name order), with the day and the minute it ran and the folder the
# files are read from (reports name the data file by its path) written alike.
today="$(date +%d.%m.%Y)"
stamp() { sed -e "s|$PWD|DIR|g" -e "s/$today/TODAY/g" -e 's/_20[0-9]\{6\}_[0-9]\{4\}/_STAMP/g' -e 's/[0-2][0-9]:[0-5][0-9]/HH:MM/g'; }
runfiles() {  # ARGS... (with "$scratch/o" among them): "<hash of stdout and files> <hash of stderr> <exit code>  <command>"
  local code=0 f
  rm -rf "$scratch/o"; mkdir "$scratch/o"
  "$cli" "$@" >"$scratch/out" 2>"$scratch/err" || code=$?
  {
    stamp <"$scratch/out" | sed "s|$scratch/o|OUT|g"
    if [ -d "$scratch/o" ]; then
      find "$scratch/o" -type f | sort | while read -r f; do echo "${f#"$scratch"/}" | stamp; stamp <"$f"; done
    elif [ -f "$scratch/o" ]; then stamp <"$scratch/o"; fi
  } | sha256sum | cut -c1-16 >"$scratch/hash"
  printf '%s %s %3d  %s\n' "$(cat "$scratch/hash")" "$(sha256sum <"$scratch/err" | cut -c1-16)" "$code" \
    "$(echo "$*" | sed "s|$scratch/||g")"
}

# As run, with the identifiers a new file is given left out.
runid() {
  local code=0
  "$cli" "$@" >"$scratch/out" 2>"$scratch/err" || code=$?
  printf '%s %s %3d  %s\n' "$(grep -v '"id": ' "$scratch/out" | sha256sum | cut -c1-16)" "$(sha256sum <"$scratch/err" | cut -c1-16)" \
    "$code" "$*"
}

# Every chart kind of a quantitative parameter, with the window's limit and without it.
charts() {  # FILE PARAM KINDS...
  local file="$1" param="$2" kind
  shift 2
  for kind in "$@"; do
    run chart "$file" --param "$param" --kind "$kind"
    run chart "$file" --param "$param" --kind "$kind" --all
    run chart "$file" --param "$param" --kind "$kind" --no-filter
  done
}

# The demo: every parameter, part of a block, the filters and a copy with a filter changed.
run info demo.mvl
run filter demo.mvl
for p in 1 2 3; do
  run capability demo.mvl --param "$p"
  run capability demo.mvl --param "$p" --no-filter
  run capability demo.mvl --param "$p" --block 1 --samples 2-9 --bins 7
  run capability demo.mvl --param "$p" --blocks 1,2 --bins 20
  charts demo.mvl "$p" X-R X-S X M-R x-MR x
  run chart demo.mvl --param "$p" --kind X-R --block 2
done
rm -f copy.mvl
run filter demo.mvl --kind var --out copy.mvl --name "Проверка" --on \
  --condition "1|..|19.99..20.00" --condition "note|!@|брак"
run filter copy.mvl
run capability copy.mvl --param 1
run chart copy.mvl --param 1 --kind X-R
rm -f copy.mvl

# The reports, tables and pictures of the demo, in both languages.
for lang in ru en; do
  for b in 1 2; do
    runfiles report demo.mvl --block "$b" --out "$scratch/o" --lang "$lang"
    runfiles report demo.mvl --block "$b" --out "$scratch/o" --lang "$lang" --picture XR --picture Hg:2
  done
  run params demo.mvl --lang "$lang"
  run attest demo.mvl --block 1 --condition "1:Cpk>=1.33" --lang "$lang"
  runfiles correlation demo.mvl --report "$scratch/o/c.htm" --lang "$lang"
  runfiles gauge-type1 demo.mvl --param 1 --block 1 --reference 20 --report "$scratch/o" --lang "$lang"
done
run correlation demo.mvl --mode means
for kind in X-R x-MR histogram; do runfiles picture demo.mvl --param 1 --kind "$kind" --out "$scratch/o/p.png"; done

# The gauge studies: one of each kind made by msa-create, computed, charted and reported.
printf 'operator;trial;P1;P2;P3;P4;P5\nA;1;10.0;10.2;9.8;10.1;9.9\nA;2;10.1;10.2;9.9;10.0;9.9\nB;1;10.1;10.3;9.9;10.2;10.0\nB;2;10.2;10.2;9.8;10.2;10.1\n' >grr.csv
printf 'value\n10.01\n10.02\n9.99\n10.00\n10.01\n10.02\n10.00\n9.99\n10.01\n10.02\n' >bias.csv
{ echo 'reference;value'; for r in 1 3 5 7 9; do for d in 0.30 0.35 0.29 0.34 0.31 0.36 0.28 0.33 0.32 0.30; do
  echo "$r;$(echo "$r - 0.1 * $r / 9 + $d" | bc -l | sed 's/^\./0./')"; done; done; } >line.csv
{ echo 'side;reference;accepts;trials'; a=(0 2 5 8 12 15 18 20)
  for i in 0 1 2 3 4 5 6 7; do echo "LSL;$(echo "-0.070 + 0.005 * $i" | bc -l | sed 's/^-\./-0./;s/^\./0./');${a[$i]};20"; done; } >calibre.csv
{ echo 'part;A1;A2;B1;B2;ref'; for p in $(seq 1 20); do r=$((p >= 10 ? 1 : 0)); a=$r; [ "$p" = 9 ] && a=1; [ "$p" = 10 ] && a=0
  echo "$p;$a;$r;$r;$a;$r"; done; } >attribute.csv
rm -f fresh.msa
runid msa-create fresh.msa --kind grr --from-csv grr.csv --method average --decimals 1 --factors --detail Вал --parameter D --date 01.02.2024
runid msa-create fresh.msa --append --kind grr --from-csv grr.csv --method range --decimals 2 --tv tolerance --tolerance 9:11 --date 01.02.2024
runid msa-create fresh.msa --append --kind bias --from-csv bias.csv --reference 10 --tv sigma:0.1 --decimals 3 --date 01.02.2024
runid msa-create fresh.msa --append --kind linearity --from-csv line.csv --tv sigma:0.2 --date 01.02.2024
runid msa-create fresh.msa --append --kind calibre --from-csv calibre.csv --lsl -0.05 --usl 0.05 --date 01.02.2024
runid msa-create fresh.msa --append --kind attribute --from-csv attribute.csv --tolerance 0:1 --operators A,B --date 01.02.2024
# The studies read below are made once and then kept, so that two builds read the same file (a
# new file gets new identifiers).
[ -f studies.msa ] || cp fresh.msa studies.msa
rm -f fresh.msa
run msa-info studies.msa
for n in 1 2 3 4 5 6; do
  for lang in ru en; do
    run msa-study studies.msa --study "$n" --lang "$lang"
    runfiles msa-study studies.msa --study "$n" --lang "$lang" --report "$scratch/o"
    for c in average range histogram bias linearity calibre attribute; do run msa-chart studies.msa --study "$n" --chart "$c" --lang "$lang"; done
  done
done
run msa-study studies.msa --study 1 --anova
rm -f grr.csv bias.csv line.csv calibre.csv attribute.csv

# The large files: a description, the statistics and the charts of the one parameter.
for f in large-24m values-4m values-1m-5 individual-200k; do
  [ -f "$f.mvl" ] || continue
  run info "$f.mvl"
  run filter "$f.mvl"
  run capability "$f.mvl" --param 1
  run capability "$f.mvl" --param 1 --block 2 --samples 10-500
  if [ "$f" = individual-200k ]; then
    charts "$f.mvl" 1 x-MR x
  else
    charts "$f.mvl" 1 X-R X-S x-MR
  fi
done
