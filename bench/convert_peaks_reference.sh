#!/usr/bin/env bash
# Peak resident memory of `mirell-cli convert` for every pair of formats
# whose rows pass straight through (JPEG, PNG, TIFF strips and 24-bit BMP
# into BMP, JPEG, PNG, Targa and TIFF), above that of the idle program (`mirell-cli
# --version`, its shared libraries), beside the picture's own bytes
# (width × height × 3): R ≥ 10 is a conversion that held at most a tenth of
# the picture. A conversion that must hold the picture whole (a camera's
# turn, colours to convert) is the last row, for contrast. Inputs by
# ImageMagick (plasma), cjpeg and tiffcp (LZW with predictor, 8 rows a
# strip); memory is the median of three runs.
#
#   bench/convert_peaks_reference.sh     (BENCH_SIZE: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli
for tool in convert cjpeg tiffcp exiftool; do
    command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
cli=$BENCH_BUILD/cli/mirell-cli
size=${BENCH_SIZE:-6000x4000}
w=${size%x*} h=${size#*x}
in=$BENCH_CACHE/convert-peaks-$size
mkdir -p "$in"
[ -f "$in/pic.ppm" ] || convert -seed 1 -size "$size" plasma:fractal -depth 8 "$in/pic.ppm"
[ -f "$in/pic.bmp" ] || convert "$in/pic.ppm" -type truecolor "BMP3:$in/pic.bmp"
[ -f "$in/pic.jpg" ] || cjpeg -quality 90 -outfile "$in/pic.jpg" "$in/pic.ppm"
[ -f "$in/pic.png" ] || convert "$in/pic.ppm" "$in/pic.png"
[ -f "$in/plain.tif" ] || convert "$in/pic.ppm" -compress none "$in/plain.tif"
[ -f "$in/pic.tif" ] || tiffcp -c lzw:2 -r 8 "$in/plain.tif" "$in/pic.tif"
if [ ! -f "$in/turned.jpg" ]; then
    cp "$in/pic.jpg" "$in/turned.jpg"
    exiftool -q -overwrite_original -EXIF:Orientation#=6 "$in/turned.jpg"
fi
cat "$in"/* >/dev/null
out=$(mktemp -d /tmp/mirell-bench-peaks-XXXXXX)
trap 'rm -rf "$out"' EXIT
echo "inputs in $in, outputs in $out" >&2

peak3 "'$cli' --version"
idle=$PEAK3
picture=$(echo "scale=1; $w * $h * 3 / 1048576" | bc)
echo "idle program: $idle MB; the picture: $picture MB" >&2
for pair in "pic.jpg a.bmp" "pic.jpg a.tif" "pic.jpg a.png" "pic.jpg a.tga" "pic.jpg a.jpg" \
    "pic.png a.jpg" "pic.png a.png" "pic.png a.tif" "pic.tif a.jpg" "pic.tif a.bmp" \
    "pic.tif a.tif" "pic.bmp a.png" "pic.bmp a.tif" \
    "turned.jpg a.bmp"; do
    set -- $pair
    peak3 "rm -f '$out/$2' && '$cli' convert '$in/$1' '$out/$2'"
    above=$(echo "scale=1; $PEAK3 - $idle" | bc)
    from=${1##*.} to=${2##*.}
    what="${from^^} to ${to^^}"
    [ "$1" = turned.jpg ] && what="JPEG turned by its camera (Orientation 6) to BMP, held whole"
    row "peak memory of \`mirell-cli convert\` $what, $w × $h, above the idle program ($idle MB)" \
        "$above" "the picture's own bytes ($w × $h × 3)" "$picture" MB
    rm -f "$out/$2"
done
