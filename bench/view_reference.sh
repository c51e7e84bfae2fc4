#!/usr/bin/env bash
# Beside view_bench: how long ImageMagick's `display` takes from start to a
# mapped window for the same 6000 × 4000 JPEG, under Xvfb.
# The same measure for Mirell: start to the window captioned with the file.
# Usage: bench/view_reference.sh [picture]   (default: the bench's own file)
set -eu
pic=${1:-/tmp/mirell_view_bench_6000x4000.jpg}
[ -f "$pic" ] || { echo "run build/release/bench/view_bench first (it writes $pic)"; exit 1; }
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/d" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do [ -s "$tmp/d" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/d")"
mirell=$(dirname "$0")/../build/release/app/mirell
name=$(basename "$pic")
mkdir -p "$tmp/cfg"
for run in 1 2 3; do
  start=$(date +%s.%N)
  MIRELL_CONFIG_DIR="$tmp/cfg" "$mirell" "$pic" 2>/dev/null &
  pid=$!
  xdotool search --sync --name "\\[$name\\]" >/dev/null
  end=$(date +%s.%N)
  kill $pid; wait $pid 2>/dev/null || true
  echo "mirell:  start to window, run $run: $(echo "($end - $start) * 1000" | bc) ms"
done
for run in 1 2 3; do
  start=$(date +%s.%N)
  display -title refview "$pic" &
  pid=$!
  xdotool search --sync --name refview >/dev/null
  end=$(date +%s.%N)
  kill $pid; wait $pid 2>/dev/null || true
  echo "display: start to window, run $run: $(echo "($end - $start) * 1000" | bc) ms"
done
