#!/usr/bin/env bash
# One contact-sheet page of 24 JPEGs (4000 × 3000) for A4 at 600 dpi, as
# bench/sheets_bench loads it (at the DCT scale that covers a cell, 1/2 here,
# and whole), beside djpeg decoding the same files at the same scale and
# whole with its output discarded: one file after another against our one
# thread, one djpeg per core (xargs -P) against our all cores. Round after
# round, wall time.
#
#   bench/sheets_reference.sh        (RUNS: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs bench/sheets_bench
command -v djpeg >/dev/null || { echo "djpeg missing (libjpeg-turbo-progs)" >&2; exit 1; }
export MIRELL_SHEET_DIR=$BENCH_CACHE/sheets
cores=$(nproc)
one() { echo "for f in '$MIRELL_SHEET_DIR'/photo*.jpg; do djpeg $1 \"\$f\" >/dev/null; done"; }
all() { echo "ls '$MIRELL_SHEET_DIR'/photo*.jpg | xargs -P $cores -I{} sh -c 'djpeg $1 {} >/dev/null'"; }
runs=${RUNS:-5}
for ((r = 1; r <= runs; r++)); do
    echo "round $r of $runs" >&2
    # The program writes the 24 files before it measures.
    tally_gbench "$BENCH_BUILD/bench/sheets_bench" --benchmark_min_time=0
    for scale in "-scale 1/2" ""; do
        time_once "$(one "$scale")"
        tally "one $scale" "$ELAPSED"
        time_once "$(all "$scale")"
        tally "all $scale" "$ELAPSED"
    done
done
m() { tally_median "$1"; echo "$MEDIAN"; }
page="contact-sheet page of 24 JPEGs 4000 × 3000 for A4 at 600 dpi"
row "$page, at the covering DCT scale (1/2), one thread" "$(m BM_ContactPageCovering/1/real_time)" \
    "\`djpeg -scale 1/2\`, one file after another" "$(m "one -scale 1/2")"
row "$page, decoded whole, one thread" "$(m BM_ContactPageWhole/1/real_time)" \
    "\`djpeg\`, one file after another" "$(m "one ")"
row "$page, at the covering DCT scale, all $cores cores" "$(m BM_ContactPageCovering/0/real_time)" \
    "\`djpeg -scale 1/2\`, $cores at a time (\`xargs -P\`)" "$(m "all -scale 1/2")"
row "$page, decoded whole, all $cores cores" "$(m BM_ContactPageWhole/0/real_time)" \
    "\`djpeg\`, $cores at a time (\`xargs -P\`)" "$(m "all ")"
