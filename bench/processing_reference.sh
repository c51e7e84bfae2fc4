#!/usr/bin/env bash
# Tone and filter operations of bench/processing_bench, in memory, beside
# two references of the same run: memcpy of the picture's buffer (the
# bandwidth floor of an operation that reads the backup and writes the
# pixels; R = memcpy ÷ ours, so R 0.25 means four memcpys' time), one thread
# and every core; and the nearest ImageMagick and libvips commands, one
# thread each, on a picture of the same size. ImageMagick reads a
# memory-mapped .mpc and writes to null:, libvips reads and writes its raw
# .v files, so their figures hold their start-up and that I/O; ours hold
# neither. Rounds alternate our program and the tools.
#
#   bench/processing_reference.sh        (RUNS, BENCH_SIZE: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs bench/processing_bench
size=${BENCH_SIZE:-6000x4000}
export BENCH_SIZE=$size MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1
work=$BENCH_CACHE/processing-$size
mkdir -p "$work"
cd "$work"
if [ ! -f in.v ]; then
    echo "making the $size input once in $work" >&2
    convert -seed 1 -size "$size" plasma:fractal -depth 8 in.ppm
    convert in.ppm in.mpc
    vips copy in.ppm in.v
    rm -f in.ppm
fi
ours='^BM_(Memcpy|Invert|Grey|Sepia|SharpenStrong|SmoothAverage|Median|Hls|Banded(Hls|SoftTone|Median|Resize2)/.*)$'
im_ops=("-negate" "-colorspace gray" "-sepia-tone 80%" "-modulate 110,120,90"
    "-convolve 0,-1,0,-1,5,-1,0,-1,0" "-convolve 1,1,1,1,1,1,1,1,1" "-median 3")
vips_ops=("invert in.v out.v" "colourspace in.v out.v b-w" "sharpen in.v out.v" "rank in.v out.v 3 3 4")
runs=${RUNS:-5}
for ((r = 1; r <= runs; r++)); do
    echo "round $r of $runs" >&2
    tally_gbench "$BENCH_BUILD/bench/processing_bench" --benchmark_filter="$ours" \
        --benchmark_min_time=0.2
    for op in "${im_ops[@]}"; do
        time_once "convert in.mpc $op null:"
        tally "im $op" "$ELAPSED"
    done
    for op in "${vips_ops[@]}"; do
        time_once "vips $op && rm -f out.v"
        tally "vips $op" "$ELAPSED"
    done
done
m() {
    tally_median "$1"
    echo "$MEDIAN"
}
px=${size/x/ × }
memcpy=$(m BM_Memcpy)
cores=$(nproc)
for op in "Hls:HLS (hue 30°, saturation 0.6, lightness 0.55)" "SoftTone:soft tone" \
    "Median:median 3 × 3" "Resize2:resize ×2, interpolated"; do
    name=${op%%:*}
    what=${op#*:}
    row "$what, $px, one thread" "$(m "BM_Banded$name/1/real_time")" \
        "memcpy of the $px picture, one thread" "$memcpy"
    row "$what, $px, all $cores cores" "$(m "BM_Banded$name/0/real_time")" \
        "memcpy of the $px picture, one thread" "$memcpy"
done
what() { echo "$1, $px, one thread"; }
row "$(what "invert")" "$(m BM_Invert)" "ImageMagick \`-negate\`" "$(m "im -negate")"
row "$(what "invert")" "$(m BM_Invert)" "\`vips invert\`" "$(m "vips invert in.v out.v")"
row "$(what "grey")" "$(m BM_Grey)" "ImageMagick \`-colorspace gray\`" "$(m "im -colorspace gray")"
row "$(what "grey")" "$(m BM_Grey)" "\`vips colourspace b-w\`" "$(m "vips colourspace in.v out.v b-w")"
row "$(what "sepia")" "$(m BM_Sepia)" "ImageMagick \`-sepia-tone 80%\`" "$(m "im -sepia-tone 80%")"
row "$(what "HLS")" "$(m BM_Hls)" "ImageMagick \`-modulate 110,120,90\`" "$(m "im -modulate 110,120,90")"
row "$(what "sharpen, strong")" "$(m BM_SharpenStrong)" \
    "ImageMagick \`-convolve 0,-1,0,-1,5,-1,0,-1,0\`" "$(m "im -convolve 0,-1,0,-1,5,-1,0,-1,0")"
row "$(what "sharpen, strong")" "$(m BM_SharpenStrong)" "\`vips sharpen\`" "$(m "vips sharpen in.v out.v")"
row "$(what "smoothing, moving average")" "$(m BM_SmoothAverage)" \
    "ImageMagick \`-convolve 1,1,1,1,1,1,1,1,1\`" "$(m "im -convolve 1,1,1,1,1,1,1,1,1")"
row "$(what "median 3 × 3")" "$(m BM_Median)" "ImageMagick \`-median 3\`" "$(m "im -median 3")"
row "$(what "median 3 × 3")" "$(m BM_Median)" "\`vips rank 3 3 4\`" "$(m "vips rank in.v out.v 3 3 4")"
