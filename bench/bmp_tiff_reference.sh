#!/usr/bin/env bash
# The plain-file rows of bench/bmp_bench and bench/tiff_bench: reading and
# writing a 6000 × 4000 24-bit BMP (72 MB, in the page cache) beside a plain
# read() of the same bytes into a reused buffer and a plain copy through the
# same replace-on-commit file, and writing an uncompressed TIFF beside
# ImageMagick converting a PPM of the same picture. Each program repeats its
# benchmarks with the repetitions shuffled together (bmp_bench times every
# repetition for two seconds, so min(RUNS, 3) of them there).
#
#   bench/bmp_tiff_reference.sh     (RUNS: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs bench/bmp_bench bench/tiff_bench
command -v tiffcp >/dev/null || { echo "tiffcp missing (libtiff-tools)" >&2; exit 1; }
runs=${RUNS:-5}
few=$runs
[ "$few" -gt 3 ] && few=3
declare -A med=()
measure() {  # PROGRAM REPETITIONS [ARGS...]
    local bin=$1 reps=$2 name secs lines
    shift 2
    echo "$bin, $reps interleaved repetitions" >&2
    lines=$(gbench_run "$BENCH_BUILD/bench/$bin" --benchmark_repetitions="$reps" \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@") || exit 1
    while IFS=$'\t' read -r name secs; do
        # Names carry the program's own settings (/min_time:2.000, /real_time).
        case $name in *_median)
            name=${name%_median}
            med[${name%%/min_time*}]=$secs
            ;; esac
    done <<<"$lines"
}
measure bmp_bench "$few"
measure tiff_bench "$runs" --benchmark_min_time=0 --benchmark_filter='WritePlain|write_plain'
m() {
    [ -n "${med[$1]:-}" ] || { echo "no figure for $1 (have: ${!med[*]})" >&2; exit 1; }
    echo "${med[$1]}"
}
bmp="a 6000 × 4000 24-bit BMP (72 MB, in the page cache)"
row "read $bmp, median of $few" "$(m BM_ReadBmp/backup:0)" \
    "plain \`read()\` of the same bytes into a reused buffer" "$(m BM_PlainRead)"
row "read $bmp with the backup buffer, median of $few" "$(m BM_ReadBmp/backup:1)" \
    "plain \`read()\` of the same bytes into a reused buffer" "$(m BM_PlainRead)"
row "write a 6000 × 4000 24-bit BMP (72 MB) over the previous copy (temporary file, rename), median of $few" "$(m BM_WriteBmp)" \
    "plain copy of the same bytes through the same replace-on-commit file" "$(m BM_PlainCopy)"
row "TIFF write, uncompressed RGB, 6000 × 4000" "$(m WritePlain/real_time)" \
    "ImageMagick \`convert\` PPM to TIFF" "$(m Tool/imagemagick_write_plain/real_time)"
