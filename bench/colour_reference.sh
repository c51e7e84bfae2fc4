#!/usr/bin/env bash
# mirell-cli convert --to-srgb of a 24-megapixel Adobe RGB JPEG (6000 ×
# 4000, q90, an ImageMagick plasma picture with the Adobe RGB profile
# assigned) into a JPEG at quality 90, beside ImageMagick converting the
# same file with `-profile sRGB.icc` (both through Little CMS 2): once with
# ImageMagick on one thread, as ours runs, and once with its own threads.
# Results go to tmpfs (/dev/shm, or BENCH_SCRATCH).
#
#   bench/colour_reference.sh     (RUNS, BENCH_SIZE: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli
command -v convert >/dev/null || { echo "ImageMagick is not installed" >&2; exit 1; }
cli=$BENCH_BUILD/cli/mirell-cli
icc=/usr/share/color/icc
size=${BENCH_SIZE:-6000x4000}
d=$BENCH_CACHE/adobergb-$size
mkdir -p "$d"
src=$d/adobe.jpg
[ -f "$src" ] || convert -seed 1 -size "$size" plasma:fractal \
    -profile $icc/compatibleWithAdobeRGB1998.icc -quality 90 "$src"
cat "$src" >/dev/null
scratch=${BENCH_SCRATCH:-/dev/shm}
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=/tmp
out=$(mktemp -d "$scratch/mirell-bench-colour-XXXXXX")
trap 'rm -rf "$out"' EXIT
ours="rm -f '$out/ours.jpg'; '$cli' convert --to-srgb --quality 90 '$src' '$out/ours.jpg'"
im="MAGICK_THREAD_LIMIT=1 convert '$src' -profile $icc/sRGB.icc -quality 90 '$out/im.jpg'"
imn="convert '$src' -profile $icc/sRGB.icc -quality 90 '$out/im.jpg'"
median_pair "$ours" "$im"
a=$MEDIAN_A b=$MEDIAN_B
median_pair "$ours" "$imn"
what="\`mirell-cli convert --to-srgb\` of an Adobe RGB JPEG ${size/x/ × } to JPEG q90, median of ${RUNS:-5}"
row "$what" "$a" "\`convert -profile sRGB.icc\`, one thread" "$b"
row "$what" "$MEDIAN_A" "\`convert -profile sRGB.icc\`, its own threads ($(nproc) cores)" "$MEDIAN_B"
