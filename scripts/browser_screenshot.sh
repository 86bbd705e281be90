#!/usr/bin/env bash
# Shows a saved report in a real browser (Chromium's headless mode, no display needed) and saves
# the picture, to compare with what the program's own viewer shows:
#   scripts/browser_screenshot.sh [REPORT.htm] [OUT.png]
# Without a report, the test fixture report is shown from a scratch folder (with its picture
# when ImageMagick's convert is there to draw one). OUT defaults to
# docs/screenshots/report_browser.png. Without Chromium the script says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
browser=""
for name in chromium chromium-browser google-chrome; do
  if command -v "$name" >/dev/null 2>&1; then
    browser="$name"
    break
  fi
done
if [ -z "$browser" ]; then
  echo "browser_screenshot: Chromium is not installed; skipped" >&2
  exit 0
fi
out="${2:-docs/screenshots/report_browser.png}"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
if [ $# -ge 1 ]; then
  report="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
else
  mkdir -p "$scratch/Отчет #1"
  report="$scratch/Отчет #1/rep_spc_1.htm"
  cp tests/ui/data/report_fixture.htm "$report"
  if command -v convert >/dev/null 2>&1; then
    convert -size 240x160 xc:white -fill blue -draw "rectangle 40,60 200,150" "$scratch/Отчет #1/img1_hist.png"
  fi
fi
[ -f "$report" ] || { echo "browser_screenshot: no file $report" >&2; exit 2; }
# A file URL with every byte outside the unreserved set escaped (blanks, "#", "%", Cyrillic).
url="file://$(printf '%s' "$report" | od -An -tu1 -v | awk '{
  for (i = 1; i <= NF; i++) {
    v = $i + 0
    if ((v >= 48 && v <= 57) || (v >= 65 && v <= 90) || (v >= 97 && v <= 122) || v == 45 || v == 46 || v == 95 || v == 126 || v == 47)
      printf "%c", v
    else
      printf "%%%02X", v
  }
}')"
mkdir -p "$(dirname "$out")"
"$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1200,1600 \
  --user-data-dir="$scratch/profile" --screenshot="$out" "$url"
echo "browser_screenshot: $report -> $out"
