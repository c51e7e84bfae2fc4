#!/usr/bin/env bash
# The PNG, WebP and orientation rows of bench/modern_formats_bench: our
# decoders and encoders beside pngtopnm/pnmtopng, dwebp/cwebp and
# ImageMagick on the same files, the tools run as processes from the same
# program. Each benchmark is repeated RUNS times (one iteration each) with
# the repetitions of all of them shuffled together, so ours and the tools'
# share the machine's load alike. The WebP encoders, ten to fifty times
# slower than the decoders, work on a picture of half the sides (3000 × 2000
# from 6000 × 4000) in min(RUNS, 3) rounds, which keeps the script to
# minutes; the PNG encoders (one core, six, all) take the whole picture in
# as many rounds.
#
#   bench/modern_formats_reference.sh     (RUNS, BENCH_SIZE: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs bench/modern_formats_bench
for tool in pngtopnm pnmtopng dwebp cwebp exiftool convert; do
    command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
size=${BENCH_SIZE:-6000x4000}
w=${size%x*} h=${size#*x}
half=$((w / 2))x$((h / 2))
runs=${RUNS:-5}
few=$runs
[ "$few" -gt 3 ] && few=3
declare -A med=()
measure() {  # SIZE REPETITIONS FILTER
    local name secs lines
    echo "$3 at $1, $2 interleaved repetitions" >&2
    lines=$(BENCH_SIZE=$1 gbench_run "$BENCH_BUILD/bench/modern_formats_bench" \
        --benchmark_filter="$3" --benchmark_repetitions="$2" --benchmark_min_time=0 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true) || exit 1
    while IFS=$'\t' read -r name secs; do
        case $name in */real_time_median) med[${name%/real_time_median}]=$secs ;; esac
    done <<<"$lines"
}
measure "$size" "$runs" 'Decode'
measure "$size" "$few" 'PngEncode'
measure "$half" "$few" 'WebpEncode'
m() {
    [ -n "${med[$1]:-}" ] || { echo "no figure for $1" >&2; exit 1; }
    echo "${med[$1]}"
}
big=${size/x/ × } small=${half/x/ × }
row "PNG decode, 8-bit RGB, $big" "$(m BM_PngDecode)" "\`pngtopnm\`" "$(m BM_PngDecode_pngtopnm)"
row "PNG decode, 8-bit RGB, $big" "$(m BM_PngDecode)" "ImageMagick \`convert\` to PPM" "$(m BM_PngDecode_ImageMagick)"
cores=$(nproc)
for arg in 1 6 0; do
    case $arg in 1) on="one core" ;; 0) on="all $cores cores" ;; *) on="$arg cores" ;; esac
    row "PNG encode, 8-bit RGB, libspng's filters and zlib 6, $big, deflate on $on, median of $few" \
        "$(m BM_PngEncode/$arg)" "\`pnmtopng\`" "$(m BM_PngEncode_pnmtopng)"
done
row "PNG encode, 8-bit RGB, libspng's filters and zlib 6, $big, deflate on all $cores cores, median of $few" \
    "$(m BM_PngEncode/0)" "ImageMagick \`convert\` PPM to PNG" "$(m BM_PngEncode_ImageMagick)"
row "WebP decode, lossy q90, $big" "$(m BM_WebpDecode)" "\`dwebp -ppm\`" "$(m BM_WebpDecode_dwebp)"
row "WebP decode, lossy q90, $big" "$(m BM_WebpDecode)" "ImageMagick \`convert\` to PPM" "$(m BM_WebpDecode_ImageMagick)"
row "WebP encode, lossy q90, $small, median of $few" "$(m BM_WebpEncodeQ90)" "\`cwebp -q 90\`" "$(m BM_WebpEncodeQ90_cwebp)"
row "WebP encode, lossy q90, $small, median of $few" "$(m BM_WebpEncodeQ90)" "ImageMagick \`-quality 90\`" \
    "$(m BM_WebpEncodeQ90_ImageMagick)"
row "WebP encode, lossless (quality 100), $small, median of $few" "$(m BM_WebpEncodeLossless)" \
    "\`cwebp -lossless -exact\`" "$(m BM_WebpEncodeLossless_cwebp)"
row "JPEG q90 read, upright, $big" "$(m BM_JpegDecodeUpright)" "-" "-"
row "JPEG q90 read, EXIF orientation 6 (read and quarter turn), $big" "$(m BM_JpegDecodeTurned90)" \
    "ImageMagick \`convert -auto-orient\` to PPM" "$(m BM_JpegDecodeTurned90_ImageMagick)"
