#!/usr/bin/env bash
# The decode and encode rows of bench/formats_bench other than JPEG
# encoding: JPEG decode beside djpeg, GIF and Targa beside ImageMagick, on
# the same 6000 × 4000 photo-like files, the tools run as processes from the
# same program. The program times three iterations per repetition, and the
# repetitions of all benchmarks are shuffled together, so ours and the
# tools' share the machine's load alike; min(RUNS, 3) repetitions, since
# ImageMagick's GIF encoder alone takes seconds.
#
#   bench/codecs_reference.sh     (RUNS: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs bench/formats_bench
for tool in djpeg convert; do
    command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
runs=${RUNS:-5}
[ "$runs" -gt 3 ] && runs=3
declare -A med=()
lines=$(gbench_run "$BENCH_BUILD/bench/formats_bench" --benchmark_filter='JpegDecode|Gif|Targa' \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true)
while IFS=$'\t' read -r name secs; do
    case $name in
    *_median)
        name=${name%_median}
        med[${name%%/*}]=$secs
        ;;
    esac
done <<<"$lines"
m() {
    [ -n "${med[$1]:-}" ] || { echo "no figure for $1 (have: ${!med[*]})" >&2; exit 1; }
    echo "${med[$1]}"
}
pic="6000 × 4000, median of $runs"
row "JPEG decode, q90, $pic" "$(m BM_JpegDecode)" "\`djpeg\`" "$(m BM_JpegDecode_djpeg)"
row "GIF decode, $pic" "$(m BM_GifDecode)" "ImageMagick \`convert\` to PPM" "$(m BM_GifDecode_ImageMagick)"
row "GIF encode (quantise and LZW), $pic" "$(m BM_GifEncode)" "ImageMagick \`convert -dither None\`" \
    "$(m BM_GifEncode_ImageMagick)"
row "GIF of 10,000 empty 4000 × 4000 frames, decode, median of $runs" "$(m BM_GifDecode_10000EmptyFrames)" "-" "-"
row "Targa decode, $pic" "$(m BM_TargaDecode)" "ImageMagick \`convert\` to PPM" "$(m BM_TargaDecode_ImageMagick)"
row "Targa encode, $pic" "$(m BM_TargaEncode)" "ImageMagick \`convert\` PPM to Targa" "$(m BM_TargaEncode_ImageMagick)"
