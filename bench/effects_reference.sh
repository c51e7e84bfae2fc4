#!/usr/bin/env bash
# Geometry and effects of bench/effects_bench (one thread, in memory) beside
# ImageMagick and libvips doing the same work on a picture of the same size,
# one thread each, round after round. ImageMagick reads a memory-mapped
# .mpc and writes to null:, libvips reads and writes its raw .v files, so
# their figures hold their start-up and that I/O; ours hold neither.
#
#   bench/effects_reference.sh        (RUNS, BENCH_SIZE: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs bench/effects_bench
size=${BENCH_SIZE:-6000x4000}
export BENCH_SIZE=$size MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1
work=$BENCH_CACHE/effects-$size
mkdir -p "$work"
cd "$work"
if [ ! -f in.v ]; then
    echo "making the $size input once in $work" >&2
    convert -seed 1 -size "$size" plasma:fractal -depth 8 in.ppm
    convert in.ppm in.mpc
    vips copy in.ppm in.v
    rm -f in.ppm
fi
# The installed policy may refuse a picture this large for -resize 200%;
# the row is left out then rather than timing an error.
im_ops=("-rotate 90" "-scale 50%" "-resize 50%" "-scale 200%" "-scale 12.5% -scale 800%" "+noise Uniform")
if convert in.mpc -resize 200% null: 2>/dev/null; then im_ops+=("-resize 200%"); fi
vips_ops=("rot in.v out.v d90" "resize in.v out.v 0.5" "resize in.v out.v 2")
runs=${RUNS:-5}
for ((r = 1; r <= runs; r++)); do
    echo "round $r of $runs" >&2
    tally_gbench "$BENCH_BUILD/bench/effects_bench" --benchmark_min_time=0.2
    for op in "${im_ops[@]}"; do
        time_once "convert in.mpc $op null:"
        tally "im $op" "$ELAPSED"
    done
    for op in "${vips_ops[@]}"; do
        time_once "vips $op && rm -f out.v"
        tally "vips $op" "$ELAPSED"
    done
done
m() { tally_median "$1"; echo "$MEDIAN"; }
what() { echo "$1, ${size/x/ × }, one thread"; }
ours=$(m BM_Rotate90)
row "$(what "rotate 90°")" "$ours" "ImageMagick \`-rotate 90\`" "$(m "im -rotate 90")"
row "$(what "rotate 90°")" "$ours" "\`vips rot d90\`" "$(m "vips rot in.v out.v d90")"
ours=$(m BM_Resample/50)
row "$(what "resize ×0.5 (keeps even rows and columns)")" "$ours" "ImageMagick \`-scale 50%\`" "$(m "im -scale 50%")"
row "$(what "resize ×0.5 (keeps even rows and columns)")" "$ours" "ImageMagick \`-resize 50%\`" "$(m "im -resize 50%")"
row "$(what "resize ×0.5 (keeps even rows and columns)")" "$ours" "\`vips resize 0.5\`" "$(m "vips resize in.v out.v 0.5")"
ours=$(m BM_Resample/200)
row "$(what "resize ×2, interpolated")" "$ours" "ImageMagick \`-scale 200%\`" "$(m "im -scale 200%")"
if [ -n "${TALLY["im -resize 200%"]:-}" ]; then
    row "$(what "resize ×2, interpolated")" "$ours" "ImageMagick \`-resize 200%\`" "$(m "im -resize 200%")"
else
    echo "ImageMagick's resource policy refuses -resize 200% at $size: no row" >&2
fi
row "$(what "resize ×2, interpolated")" "$ours" "\`vips resize 2\`" "$(m "vips resize in.v out.v 2")"
row "$(what "mosaic, 8×8 blocks")" "$(m BM_Mosaic8)" "ImageMagick \`-scale 12.5% -scale 800%\`" "$(m "im -scale 12.5% -scale 800%")"
row "$(what "noise, one draw of the shared generator per pixel")" "$(m BM_Noise)" "ImageMagick \`+noise Uniform\`" "$(m "im +noise Uniform")"
