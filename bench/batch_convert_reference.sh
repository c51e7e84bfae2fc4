#!/bin/sh
# mirell-cli batch-convert of N JPEG files (4000×3000, default 200) to TIFF
# and to BMP, one job and one per core, beside ImageMagick's mogrify writing
# the same format (one thread, and its default). The pictures are copies of
# one plasma picture, made in a scratch folder under /tmp, never in the
# repository. Every run writes into an empty folder that is removed after.
#
#   bench/batch_convert_reference.sh build/release/cli/mirell-cli [N] [DIR]
set -eu
cli=$(realpath "${1:?path of mirell-cli}")
n=${2:-200}
dir=${3:-/tmp/mirell-bench-batch}
mkdir -p "$dir/in"
cd "$dir"
[ -f one.jpg ] || convert -size 4000x3000 plasma:fractal -quality 90 one.jpg
i=$(ls in | wc -l)
while [ "$i" -lt "$n" ]; do
    i=$((i + 1))
    cp one.jpg "in/p$(printf %03d "$i").jpg"
done
cat in/*.jpg >/dev/null  # in the page cache for every run alike
cores=$(nproc)
run() {
    label=$1
    shift
    rm -rf out && mkdir out
    sync
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || echo "failed: $*"
    sync
    e=$(date +%s.%N)
    printf '%-44s %7.1f s  (%d files)\n' "$label" "$(echo "$e - $s" | bc)" "$(ls out | wc -l)"
    rm -rf out
}
for fmt in tif bmp; do
    run "mirell-cli batch-convert --to $fmt --jobs 1" "$cli" batch-convert --to $fmt --jobs 1 --out out in/*.jpg
    run "mirell-cli batch-convert --to $fmt --jobs $cores" "$cli" batch-convert --to $fmt --jobs "$cores" --out out in/*.jpg
    run "mogrify -format $fmt, one thread" env MAGICK_THREAD_LIMIT=1 mogrify -path out -compress none -format $fmt in/*.jpg
    run "mogrify -format $fmt, default threads" mogrify -path out -compress none -format $fmt in/*.jpg
done
