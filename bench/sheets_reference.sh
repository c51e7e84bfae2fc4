#!/usr/bin/env bash
# The reference for bench/sheets_bench: djpeg decoding the same 24 files
# whole and at 1/4, discarding the output. Run sheets_bench first (it makes
# the files in $MIRELL_SHEET_DIR, default /tmp/mirell-sheet-bench).
set -euo pipefail
dir=${MIRELL_SHEET_DIR:-/tmp/mirell-sheet-bench}
command -v djpeg >/dev/null || { echo "djpeg missing"; exit 1; }
for scale in 1/1 1/4; do
  best=999
  for run in 1 2 3 4 5; do
    s=$(date +%s%N)
    for f in "$dir"/photo*.jpg; do djpeg -scale "$scale" "$f" >/dev/null; done
    e=$(( ($(date +%s%N) - s) / 1000000 ))
    [ "$e" -lt "$best" ] && best=$e
  done
  echo "djpeg -scale $scale, 24 files: ${best} ms (best of 5)"
done
