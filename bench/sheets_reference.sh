#!/usr/bin/env bash
# The reference for bench/sheets_bench: djpeg decoding the same 24 files
# whole and at 1/2 (the scale that covers an A4 cell at 600 dpi), output
# discarded; the best of five runs, wall and CPU time. Run sheets_bench
# first (it makes the files in $MIRELL_SHEET_DIR, default /tmp/mirell-sheet-bench).
set -euo pipefail
dir=${MIRELL_SHEET_DIR:-/tmp/mirell-sheet-bench}
command -v djpeg >/dev/null || { echo "djpeg missing"; exit 1; }
TIMEFORMAT='%R %U %S'
for scale in 1/1 1/2; do
  bestw=999999 bestc=999999
  for run in 1 2 3 4 5; do
    t=$( { time (for f in "$dir"/photo*.jpg; do djpeg -scale "$scale" "$f" >/dev/null; done) ; } 2>&1 )
    read -r w u s <<<"$t"
    wm=$(echo "$w * 1000 / 1" | bc); cm=$(echo "($u + $s) * 1000 / 1" | bc)
    [ "$wm" -lt "$bestw" ] && bestw=$wm
    [ "$cm" -lt "$bestc" ] && bestc=$cm
  done
  echo "djpeg -scale $scale, 24 files: wall ${bestw} ms, CPU ${bestc} ms (best of 5)"
done
