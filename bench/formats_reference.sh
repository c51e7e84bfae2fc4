#!/usr/bin/env bash
# Whole-process format rows of mirell-cli convert on one BENCH_SIZE picture
# (default 6000 × 4000, an ImageMagick plasma picture; every input in the
# page cache), each beside the tool that does the same work:
#   - BMP to BMP on disk beside `cp` of the same file;
#   - BMP to JPEG (quality 90, 4:2:0) beside `cjpeg -quality 90` of a PPM
#     of the same picture, and the encode alone in bench/formats_bench (its
#     own 6000 × 4000 picture, from the record, in process) beside the cjpeg
#     run from that program;
#   - an LZW TIFF (horizontal predictor, written by tiffcp) to BMP beside
#     `tiffcp -c none` of the same file (decode and uncompressed write), and
#     the LZW read alone in bench/tiff_bench (its own 6000 × 4000 picture,
#     in process) beside the same tiffcp run from that program;
#   - peak resident memory of convert BMP→BMP, BMP→JPEG, JPEG→BMP, TIFF→BMP,
#     GIF→BMP, Targa→BMP (the GIF and Targa written by ImageMagick),
#     BMP→PNG and BMP→WebP, above
#     that of the idle program (`mirell-cli --version`, its shared libraries),
#     beside the picture's own bytes (width × height × 3); and the whole
#     peak of BMP→WebP beside cwebp's on a PPM of the picture.
# Every run writes a new file (the old one is removed first, for us and the
# tool alike): replacing a file waits for the disk on purpose, creating one
# does not. Times are medians of RUNS alternating runs, memory the median of
# three runs.
#
#   bench/formats_reference.sh     (RUNS, BENCH_SIZE: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli bench/tiff_bench bench/formats_bench
for tool in convert cjpeg tiffcp; do
    command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
cli=$BENCH_BUILD/cli/mirell-cli
size=${BENCH_SIZE:-6000x4000}
w=${size%x*} h=${size#*x}
in=$BENCH_CACHE/formats-$size
mkdir -p "$in"
[ -f "$in/pic.ppm" ] || convert -seed 1 -size "$size" plasma:fractal -depth 8 "$in/pic.ppm"
[ -f "$in/pic.bmp" ] || convert "$in/pic.ppm" -type truecolor "BMP3:$in/pic.bmp"
[ -f "$in/pic.jpg" ] || cjpeg -quality 90 -outfile "$in/pic.jpg" "$in/pic.ppm"
[ -f "$in/plain.tif" ] || convert "$in/pic.ppm" -compress none "$in/plain.tif"
[ -f "$in/lzw.tif" ] || tiffcp -c lzw:2 "$in/plain.tif" "$in/lzw.tif"
[ -f "$in/pic.gif" ] || convert "$in/pic.ppm" -colors 256 "$in/pic.gif"
[ -f "$in/pic.tga" ] || convert "$in/pic.ppm" -compress none "$in/pic.tga"
cat "$in"/* >/dev/null
out=$(mktemp -d /tmp/mirell-bench-formats-XXXXXX)
trap 'rm -rf "$out"' EXIT
echo "inputs in $in, outputs in $out" >&2

label="$w × $h"
runs=${RUNS:-5}
median_pair "rm -f '$out/a.bmp' && '$cli' convert '$in/pic.bmp' '$out/a.bmp'" \
    "rm -f '$out/b.bmp' && cp '$in/pic.bmp' '$out/b.bmp'"
row "\`mirell-cli convert\` 24-bit BMP to BMP, $label, new file on disk" "$MEDIAN_A" \
    "\`cp\` of the same file" "$MEDIAN_B"
median_pair "rm -f '$out/a.jpg' && '$cli' convert '$in/pic.bmp' '$out/a.jpg' --quality 90" \
    "rm -f '$out/b.jpg' && cjpeg -quality 90 -outfile '$out/b.jpg' '$in/pic.ppm'"
row "JPEG encode, quality 90 4:2:0: \`mirell-cli convert\` BMP to JPEG, $label, whole process" \
    "$MEDIAN_A" "\`cjpeg -quality 90\` of a PPM of the same picture" "$MEDIAN_B"
echo "formats_bench JpegEncode beside cjpeg, $runs interleaved repetitions" >&2
declare -A jmed=()
while IFS=$'\t' read -r name secs; do
    case $name in *_median) jmed[${name%_median}]=$secs ;; esac
done < <(gbench_run "$BENCH_BUILD/bench/formats_bench" --benchmark_filter='JpegEncode' \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true)
ours=${jmed[BM_JpegEncode/iterations:3/real_time]:-} theirs=${jmed[BM_JpegEncode_cjpeg/iterations:3/real_time]:-}
[ -n "$ours" ] && [ -n "$theirs" ] || { echo "formats_bench gave no figures (have: ${!jmed[*]})" >&2; exit 1; }
row "JPEG encode, quality 90 4:2:0, 6000 × 4000, from the record (\`bench/formats_bench\` JpegEncode, in process)" \
    "$ours" "\`cjpeg -quality 90\` of a PPM of that picture (a process)" "$theirs"
median_pair "rm -f '$out/a.bmp' && '$cli' convert '$in/lzw.tif' '$out/a.bmp'" \
    "rm -f '$out/b.tif' && tiffcp -c none '$in/lzw.tif' '$out/b.tif'"
row "LZW TIFF (predictor 2) decode: \`mirell-cli convert\` to BMP, $label, whole process" \
    "$MEDIAN_A" "\`tiffcp -c none\` of the same file (decode and write)" "$MEDIAN_B"

echo "tiff_bench ReadLzw beside tiffcp, $runs interleaved repetitions" >&2
declare -A med=()
while IFS=$'\t' read -r name secs; do
    case $name in *_median) med[${name%_median}]=$secs ;; esac
done < <(gbench_run "$BENCH_BUILD/bench/tiff_bench" --benchmark_filter='ReadLzw|tiffcp_read_lzw' \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true)
[ -n "${med[ReadLzw/process_time/real_time]:-}" ] && [ -n "${med[Tool/tiffcp_read_lzw/real_time]:-}" ] ||
    { echo "tiff_bench gave no figures (have: ${!med[*]})" >&2; exit 1; }
row "LZW TIFF (predictor 2) read into the record, 6000 × 4000 (\`bench/tiff_bench\` ReadLzw, in process)" \
    "${med[ReadLzw/process_time/real_time]}" "\`tiffcp -c none\` of the same file (decode and write, a process)" \
    "${med[Tool/tiffcp_read_lzw/real_time]}"

# Peak memory: the median of three runs, less the idle program's.
peak3 "'$cli' --version"
idle=$PEAK3
picture=$(echo "scale=1; $w * $h * 3 / 1048576" | bc)
echo "idle program: $idle MB; the picture: $picture MB" >&2
for pair in "pic.bmp a.bmp" "pic.bmp a.jpg" "pic.jpg a.bmp" "lzw.tif a.bmp" "pic.gif a.bmp" \
    "pic.tga a.bmp" "pic.bmp a.png" "pic.bmp a.webp"; do
    set -- $pair
    peak3 "rm -f '$out/$2' && '$cli' convert '$in/$1' '$out/$2'"
    above=$(echo "scale=1; $PEAK3 - $idle" | bc)
    from=${1##*.} to=${2##*.}
    row "peak memory of \`mirell-cli convert\` ${from^^} to ${to^^}, $label, above the idle program ($idle MB)" \
        "$above" "the picture's own bytes ($w × $h × 3)" "$picture" MB
done
# cwebp at the quality convert stores WebP with (95), beside ours.
peak3 "rm -f '$out/a.webp' && '$cli' convert '$in/pic.bmp' '$out/a.webp'"
ours=$PEAK3
peak3 "cwebp -quiet -q 95 '$in/pic.ppm' -o '$out/c.webp'"
row "peak memory of \`mirell-cli convert\` BMP to WEBP (quality 95), $label, whole process" "$ours" \
    "\`cwebp -q 95\` of a PPM of the same picture, whole process" "$PEAK3" MB
