#!/usr/bin/env bash
# The open picture beside feh, under Xvfb: start to the first painted frame
# of a 24-megapixel (6000 × 4000) JPEG, both measured from outside by the
# same pixel probe (bench/first_paint_probe: one root-window pixel read
# every millisecond until the picture shows there); and the main window's
# resident memory above the empty program with that photo open, beside the
# picture's own bytes (6000 × 4000 × 3). Medians of alternating runs.
# Usage: bench/view_reference.sh   (RUNS=n for more or fewer runs)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=$here/../build/release
mirell=$build/app/mirell
probe=$build/bench/first_paint_probe
for tool in Xvfb feh convert; do
  command -v $tool >/dev/null || { echo "$tool missing" >&2; exit 1; }
done
[ -x "$mirell" ] && [ -x "$probe" ] || { echo "build the release preset first" >&2; exit 1; }

cache=/tmp/mirell_bench_cache
mkdir -p "$cache"
pic=$cache/photo_6000x4000.jpg
# Photograph-like detail (fractal plasma), so the decode has real work.
[ -s "$pic" ] || convert -size 1500x1000 -seed 7 plasma:fractal -resize 6000x4000 -quality 92 "$pic"

tmp=$(mktemp -d)
Xvfb -displayfd 3 -br -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/d" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do [ -s "$tmp/d" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/d")"
mkdir -p "$tmp/cfg"
export MIRELL_CONFIG_DIR=$tmp/cfg

# (400, 400) lies in the picture in both windows (placed at the top left on
# a screen without window manager); before the picture it is the black
# screen, Mirell's empty view (white) or its grey window.
runs=${RUNS:-5}
ta=() tb=()
for ((i = 0; i < runs; i++)); do
  ta+=("$("$probe" 400 400 20000 --not 000000 --not ffffff --not efefef -- "$mirell" "$pic" 2>/dev/null)")
  tb+=("$("$probe" 400 400 20000 --not 000000 -- feh "$pic" 2>/dev/null)")
done
med() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ours=$(med "${ta[@]}")
theirs=$(med "${tb[@]}")
echo "first paint, ms: mirell ${ta[*]} | feh ${tb[*]}" >&2
row "open to first paint, 6000×4000 JPEG (Xvfb)" "$(echo "scale=3; $ours / 1000" | bc)" \
  "feh" "$(echo "scale=3; $theirs / 1000" | bc)" s

# Resident memory once the window has settled: empty, then with the photo.
rss_after() {  # seconds, command...
  local wait=$1 pid kb
  shift
  "$@" 2>/dev/null &
  pid=$!
  sleep "$wait"
  kb=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status)
  kill $pid
  wait $pid 2>/dev/null || true
  echo "$kb"
}
ea=() pa=()
for ((i = 0; i < 3; i++)); do
  ea+=("$(rss_after 3 "$mirell")")
  pa+=("$(rss_after 4 "$mirell" "$pic")")
done
empty=$(med "${ea[@]}")
open=$(med "${pa[@]}")
picture_mb=$(echo "scale=1; 6000 * 4000 * 3 / 1048576" | bc)
above=$(echo "scale=1; ($open - $empty) / 1024" | bc)
echo "main window RSS, kB: empty ${ea[*]} | photo open ${pa[*]}; picture $picture_mb MB;" \
  "above empty $above MB = $(echo "scale=2; $above / $picture_mb" | bc) × the picture" >&2
row "main window memory above the empty program, 24 MP photo open" "$above" \
  "the picture's own bytes (6000×4000×3)" "$picture_mb" MB
