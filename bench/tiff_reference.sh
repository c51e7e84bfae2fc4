#!/usr/bin/env bash
# The own TIFF reader on four kinds of file, each a BENCH_SIZE picture
# (default 6000 × 4000) written by tiffcp: uncompressed in one strip,
# uncompressed in strips of 8 rows, LZW with the horizontal predictor of an
# ImageMagick plasma picture (photo-like) and LZW without predictor of
# uniform noise (the hardest case for a dictionary coder). Each row is
# `mirell-cli convert` of the file to BMP beside `tiffcp -c none` of the
# same file (libtiff's decode and an uncompressed write), whole processes,
# new files on disk; then the peak resident memory of our conversion of the
# one-strip file beside the picture's own bytes.
#
#   bench/tiff_reference.sh     (RUNS, BENCH_SIZE: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli
for tool in convert tiffcp; do
    command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
cli=$BENCH_BUILD/cli/mirell-cli
size=${BENCH_SIZE:-6000x4000}
w=${size%x*} h=${size#*x}
in=$BENCH_CACHE/tiff-$size
mkdir -p "$in"
[ -f "$in/photo.tif" ] || convert -seed 1 -size "$size" plasma:fractal -depth 8 -compress none "$in/photo.tif"
[ -f "$in/noise.tif" ] || convert -seed 1 -size "$size" xc: +noise Random -type TrueColor -depth 8 -compress none "$in/noise.tif"
[ -f "$in/one-strip.tif" ] || tiffcp -c none -r "$h" "$in/photo.tif" "$in/one-strip.tif"
[ -f "$in/strips.tif" ] || tiffcp -c none -r 8 "$in/photo.tif" "$in/strips.tif"
[ -f "$in/lzw-photo.tif" ] || tiffcp -c lzw:2 "$in/photo.tif" "$in/lzw-photo.tif"
[ -f "$in/lzw-noise.tif" ] || tiffcp -c lzw "$in/noise.tif" "$in/lzw-noise.tif"
cat "$in"/*.tif >/dev/null
out=$(mktemp -d /tmp/mirell-bench-tiff-XXXXXX)
trap 'rm -rf "$out"' EXIT
label="$w × $h"
for kind in one-strip strips lzw-photo lzw-noise; do
    case $kind in
        one-strip) what="uncompressed RGB, one strip" ;;
        strips) what="uncompressed RGB, strips of 8 rows ($(( (h + 7) / 8 )) strips)" ;;
        lzw-photo) what="LZW with predictor, photo-like (plasma)" ;;
        lzw-noise) what="LZW without predictor, uniform noise" ;;
    esac
    median_pair "rm -f '$out/a.bmp' && '$cli' convert '$in/$kind.tif' '$out/a.bmp'" \
        "rm -f '$out/b.tif' && tiffcp -c none '$in/$kind.tif' '$out/b.tif'"
    row "TIFF read, $what, $label: \`mirell-cli convert\` to BMP, whole process" "$MEDIAN_A" \
        "\`tiffcp -c none\` of the same file (decode and write)" "$MEDIAN_B"
done
peak_mb "'$cli' --version"
idle=$PEAK_MB
peak_mb "rm -f '$out/a.bmp' && '$cli' convert '$in/one-strip.tif' '$out/a.bmp'"
row "peak memory of \`mirell-cli convert\` one-strip TIFF to BMP, $label, above the idle program ($idle MB)" \
    "$(echo "scale=1; $PEAK_MB - $idle" | bc)" "the picture's own bytes ($w × $h × 3)" \
    "$(echo "scale=1; $w * $h * 3 / 1048576" | bc)" MB
