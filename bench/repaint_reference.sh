#!/usr/bin/env bash
# The in-process rows of bench/view_bench on the offscreen platform: opening
# a 6000 × 4000 JPEG in the main window to its first painted band and to
# the whole picture, and one repaint of the view per scroll step at each
# zoom the program measures. No other tool does this work in a comparable
# way (bench/view_reference.sh has feh from outside), so the rows have no
# reference. Repetitions of all benchmarks shuffled together, RUNS of them.
#
#   bench/repaint_reference.sh     (RUNS: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs bench/view_bench
runs=${RUNS:-5}
# Two runs: Google Benchmark's CSV wants the same counters in every row,
# and only the repaints carry them (zoom, viewport).
view_bench() {
    QT_QPA_PLATFORM=offscreen gbench_run "$BENCH_BUILD/bench/view_bench" --benchmark_filter="$1" \
        --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true
}
lines=$(view_bench OpenTo)
lines+=$'\n'$(view_bench ScrollRepaint)
lines+=$'\n'$(view_bench ZoomToQuarter)
declare -A med=()
while IFS=$'\t' read -r name secs; do
    case $name in
    *_median)
        name=${name%_median}
        med[${name%%/iterations*}]=$secs
        ;;
    esac
done <<<"$lines"
n=0
emit() {  # BENCHMARK WHAT
    [ -n "${med[$1]:-}" ] || return 0
    row "$2" "${med[$1]}" - -
    n=$((n + 1))
}
emit BM_OpenToFirstPaint "main window, open a 6000 × 4000 JPEG to its first painted rows (offscreen)"
emit BM_OpenToWholePicture "main window, open a 6000 × 4000 JPEG to the whole picture painted (offscreen)"
for zoom in quarter 1 2 4; do
    emit "BM_ScrollRepaint/zoom_$zoom" \
        "repaint of the view per scroll step, 1024 × 768 window, zoom ${zoom/quarter/1/4}, 6000 × 4000 picture"
    emit "BM_ScrollRepaint/zoom_${zoom}_colour" \
        "the same, zoom ${zoom/quarter/1/4}, an Adobe RGB picture converted to the monitor's colours (sRGB)"
done
emit "BM_ScrollRepaint/zoom_quarter_single_pixels" \
    "repaint of the view per scroll step, 1024 × 768 window, zoom 1/4 with なめらか表示 off (single pixels), 6000 × 4000 picture"
emit "BM_ZoomToQuarter/4/0/real_time" \
    "zoom change from 1 to 1/4 to the repainted view (area averages of the visible part), 6000 × 4000 picture, 4 threads"
emit "BM_ZoomToQuarter/4/1/real_time" \
    "the same zoom change, an Adobe RGB picture converted to the monitor's colours (sRGB), 4 threads"
[ "$n" -gt 0 ] || { echo "view_bench measured none of its open and repaint benchmarks" >&2; exit 1; }
