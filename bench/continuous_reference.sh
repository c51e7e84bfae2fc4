#!/usr/bin/env bash
# Folder-wide resizing of N JPEGs (4000×3000) to 160×120 JPEG: mirell-cli
# resize-all beside ImageMagick mogrify and vipsthumbnail on the same files,
# each the best of three runs. Usage: continuous_reference.sh [N] (default 200).
set -euo pipefail
n=${1:-200}
here=$(cd "$(dirname "$0")/.." && pwd)
cli=$here/build/release/cli/mirell-cli
work=${MIRELL_BENCH_DIR:-/tmp/mirell-continuous-bench}
mkdir -p "$work/src"
if [ ! -f "$work/src/p$(printf %03d $((n - 1))).jpg" ]; then
  convert -size 4000x3000 plasma:fractal -quality 90 "$work/src/p000.jpg"
  for i in $(seq 1 $((n - 1))); do cp "$work/src/p000.jpg" "$work/src/p$(printf %03d "$i").jpg"; done
fi
best() {  # best wall time in ms of three runs of "$@", each after `reset`
  local b=999999
  for r in 1 2 3; do
    rm -rf "$work/out" && mkdir -p "$work/out"
    local s=$(date +%s%N)
    "$@" >/dev/null 2>&1
    local e=$(( ($(date +%s%N) - s) / 1000000 ))
    [ "$e" -lt "$b" ] && b=$e
  done
  echo "$b"
}
m=$(best "$cli" resize-all --width 160 --height 120 --to jpg --base photo --out "$work/out" "$work"/src/*.jpg)
g=$(best sh -c "cd '$work/out' && mogrify -path '$work/out' -resize 160x120 -format jpg '$work'/src/*.jpg")
v=$(best sh -c "vipsthumbnail --size 160x120 -o '$work/out/%s.jpg' '$work'/src/*.jpg")
echo "mirell-cli resize-all, $n files: $m ms"
echo "mogrify -resize 160x120: $g ms (R = $(echo "scale=2; $g / $m" | bc))"
echo "vipsthumbnail --size 160x120: $v ms (R = $(echo "scale=2; $v / $m" | bc))"
