#!/usr/bin/env bash
# What carrying a photo's metadata costs, the lossless quarter turn and the
# catalogue of camera RAW files:
#   - `mirell-cli convert` of a BENCH_SIZE JPEG (default 6000 × 4000, an
#     ImageMagick plasma picture, cjpeg quality 90) that carries EXIF, XMP,
#     IPTC and an Adobe RGB profile (exiftool copied them from
#     tests/data/metadata/photo_o1.jpg) to JPEG quality 90, with its
#     metadata and with --strip, each beside ImageMagick `convert -quality
#     90` (which keeps it) or `-strip`;
#   - `mirell-cli apply rotate-90-cw` of that JPEG (its coefficients moved)
#     beside `jpegtran -rotate 90 -perfect -copy all`;
#   - `mirell-cli info` of that JPEG and of one DNG beside `exiftool -fast`
#     and `vipsheader -a`;
#   - the thumbnail catalogue (cells of 160) and `thumbnails --size 128` of
#     BENCH_COUNT (default 200) DNG files of 2400 × 1600 with a 1200 × 800
#     JPEG preview (bench/make_bench_dng.py), one job and one per core,
#     beside the same commands on the 200 JPEG previews themselves.
# Each input is a copy of its own (cp), all in the page cache.
#
#   bench/metadata_reference.sh     (RUNS, BENCH_SIZE, BENCH_COUNT: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli
for tool in convert cjpeg jpegtran exiftool vipsheader; do
    command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
cli=$BENCH_BUILD/cli/mirell-cli
size=${BENCH_SIZE:-6000x4000}
w=${size%x*} h=${size#*x}
n=${BENCH_COUNT:-200}
in=$BENCH_CACHE/metadata-$size-$n
mkdir -p "$in/dng" "$in/previews"
if [ ! -f "$in/photo.jpg" ]; then
    convert -seed 1 -size "$size" plasma:fractal -depth 8 "$in/pic.ppm"
    cjpeg -quality 90 -outfile "$in/photo.jpg" "$in/pic.ppm"
    exiftool -q -overwrite_original -TagsFromFile "$BENCH_ROOT/tests/data/metadata/photo_o1.jpg" \
        -all:all -icc_profile "$in/photo.jpg"
    rm -f "$in/pic.ppm"
fi
if [ ! -f "$in/base.dng" ]; then
    /usr/bin/python3 "$BENCH_ROOT/bench/make_bench_dng.py" "$in/base.dng" "$in/base.jpg"
fi
i=$(ls "$in/dng" | wc -l)
while [ "$i" -lt "$n" ]; do
    i=$((i + 1))
    cp "$in/base.dng" "$in/dng/r$(printf %04d "$i").dng"
    cp "$in/base.jpg" "$in/previews/r$(printf %04d "$i").jpg"
done
cat "$in"/photo.jpg "$in"/dng/* "$in"/previews/* >/dev/null
out=$(mktemp -d /tmp/mirell-bench-metadata-XXXXXX)
trap 'rm -rf "$out"' EXIT
export MIRELL_CONFIG_DIR=$out/config
mkdir -p "$MIRELL_CONFIG_DIR"
echo "inputs in $in, outputs in $out" >&2
label="$w × $h"
cores=$(nproc)

report() {  # WHAT OURS-CMD REF-NAME REF-CMD
    median_pair "$2" "$4"
    echo "$1: $MEDIAN_A s; $3: $MEDIAN_B s; R $(echo "scale=2; $MEDIAN_B / $MEDIAN_A" | bc)" >&2
    row "$1" "$MEDIAN_A" "$3" "$MEDIAN_B" s
}

report "\`mirell-cli convert\` JPEG to JPEG q90 keeping EXIF, XMP, IPTC and profile, $label" \
    "rm -f '$out/a.jpg' && '$cli' convert --quality 90 '$in/photo.jpg' '$out/a.jpg'" \
    "ImageMagick \`convert -quality 90\` (keeps them too)" \
    "rm -f '$out/b.jpg' && convert '$in/photo.jpg' -quality 90 '$out/b.jpg'"
report "\`mirell-cli convert --strip\` JPEG to JPEG q90, $label" \
    "rm -f '$out/a.jpg' && '$cli' convert --strip --quality 90 '$in/photo.jpg' '$out/a.jpg'" \
    "ImageMagick \`convert -strip -quality 90\`" \
    "rm -f '$out/b.jpg' && convert '$in/photo.jpg' -strip -quality 90 '$out/b.jpg'"
report "\`mirell-cli convert\` keeping the metadata, $label (the same without it as reference)" \
    "rm -f '$out/a.jpg' && '$cli' convert --quality 90 '$in/photo.jpg' '$out/a.jpg'" \
    "\`mirell-cli convert --strip\`" \
    "rm -f '$out/b.jpg' && '$cli' convert --strip --quality 90 '$in/photo.jpg' '$out/b.jpg'"
report "\`mirell-cli apply rotate-90-cw\` of a JPEG, $label (coefficients moved)" \
    "rm -f '$out/a.jpg' && '$cli' apply rotate-90-cw '$in/photo.jpg' '$out/a.jpg'" \
    "\`jpegtran -rotate 90 -perfect -copy all\`" \
    "rm -f '$out/b.jpg' && jpegtran -rotate 90 -perfect -copy all -outfile '$out/b.jpg' '$in/photo.jpg'"
for ref in "exiftool -fast" "vipsheader -a"; do
    report "\`mirell-cli info\` of the JPEG with EXIF, XMP, IPTC and profile, $label (headers only)" \
        "'$cli' info '$in/photo.jpg'" "\`$ref\`" "$ref '$in/photo.jpg'"
done
report "\`mirell-cli info\` of one of the DNGs (headers only)" \
    "'$cli' info '$in/dng/r0001.dng'" "\`exiftool -fast\`" "exiftool -fast '$in/dng/r0001.dng'"

fresh="rm -rf '$out/o' && mkdir '$out/o' &&"
for jobs in 1 "$cores"; do
    report "catalogue of $n DNGs 2400 × 1600 (their 1200 × 800 previews), --jobs $jobs" \
        "$fresh '$cli' catalogue --cell 160 --jobs $jobs --out '$out/o/cat.bmp' '$in'/dng/*.dng" \
        "the same catalogue of the $n previews as JPEG files" \
        "$fresh '$cli' catalogue --cell 160 --jobs $jobs --out '$out/o/cat.bmp' '$in'/previews/*.jpg"
    report "thumbnails --size 128 of $n DNGs 2400 × 1600, --jobs $jobs" \
        "$fresh '$cli' thumbnails --size 128 --jobs $jobs --out '$out/o' '$in'/dng/*.dng" \
        "the same thumbnails of the $n previews as JPEG files" \
        "$fresh '$cli' thumbnails --size 128 --jobs $jobs --out '$out/o' '$in'/previews/*.jpg"
done
