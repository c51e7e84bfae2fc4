#!/bin/sh
# Times the nearest ImageMagick and libvips commands on a 6000×4000 picture,
# single-threaded, for the performance table beside bench/processing_bench.
# ImageMagick reads a memory-mapped .mpc cache and discards the result
# (null:); vips reads and writes its native .v files in the same folder.
set -eu
dir=${1:-/tmp/mirell-bench-ref}
mkdir -p "$dir"
cd "$dir"
[ -f in.ppm ] || convert -size 6000x4000 plasma:fractal -depth 8 in.ppm
[ -f in.mpc ] || convert in.ppm in.mpc
export MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1
run() {
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*"; return; }
    e=$(date +%s.%N)
    printf '%-60s %6.0f ms\n' "$*" "$(echo "($e - $s) * 1000" | bc)"
}
run convert in.mpc -negate null:
run convert in.mpc -colorspace gray null:
run convert in.mpc -sepia-tone 80% null:
run convert in.mpc -modulate 110,120,90 null:
run convert in.mpc -convolve 0,-1,0,-1,5,-1,0,-1,0 null:
run convert in.mpc -sharpen 0x1 null:
run convert in.mpc -convolve 1,1,1,1,1,1,1,1,1 null:
run convert in.mpc -median 3 null:
if command -v vips >/dev/null; then
    [ -f in.v ] || vips copy in.ppm in.v
    run vips copy in.v out.v
    run vips invert in.v out.v
    run vips colourspace in.v out.v b-w
    run vips sharpen in.v out.v
    run vips rank in.v out.v 3 3 4
fi
