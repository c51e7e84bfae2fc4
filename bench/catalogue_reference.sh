#!/usr/bin/env bash
# The list window's thumbnail catalogue and JPEG thumbnails of N JPEG files
# (4000×3000; N from the argument, else BENCH_COUNT, else 200) through mirell-cli, one job and one per core,
# beside one-thread vipsthumbnail --size 128 (which also decodes at a reduced
# DCT scale) and one-thread mogrify -thumbnail with a jpeg:size hint. Cells
# of 160 pixels hold 128-pixel pictures, the size the others make. The
# pictures are copies of four plasma pictures in a cache folder under /tmp,
# made once; every run writes into an emptied folder.
#
#   bench/catalogue_reference.sh [N] [CACHE-DIR]   (RUNS, BENCH_COUNT: see bench/lib.sh)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
cli=$here/../build/release/cli/mirell-cli
[ -x "$cli" ] || { echo "build the release preset first ($cli)" >&2; exit 1; }
for tool in convert vipsthumbnail mogrify; do
    command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
n=${1:-${BENCH_COUNT:-200}}
dir=${2:-/tmp/mirell-bench-catalogue}
mkdir -p "$dir/in-$n"
cd "$dir"
for s in 1 2 3 4; do
    [ -f "base$s.jpg" ] || convert -size 4000x3000 -seed $s plasma:fractal -blur 0x1 -quality 90 "base$s.jpg"
done
i=$(ls "in-$n" | wc -l)
while [ "$i" -lt "$n" ]; do
    i=$((i + 1))
    cp "base$((i % 4 + 1)).jpg" "in-$n/p$(printf %04d "$i").jpg"
done
cat in-$n/*.jpg >/dev/null  # in the page cache for every run alike
cores=$(nproc)
export MIRELL_CONFIG_DIR=$dir/config
mkdir -p "$MIRELL_CONFIG_DIR"

fresh='rm -rf out && mkdir out &&'
ours1="$fresh '$cli' catalogue --cell 160 --jobs 1 --out out/cat.bmp in-$n/*.jpg"
oursN="$fresh '$cli' catalogue --cell 160 --jobs $cores --out out/cat.bmp in-$n/*.jpg"
thumbs1="$fresh '$cli' thumbnails --size 128 --jobs 1 --out out in-$n/*.jpg"
thumbsN="$fresh '$cli' thumbnails --size 128 --jobs $cores --out out in-$n/*.jpg"
vips1="$fresh VIPS_CONCURRENCY=1 vipsthumbnail --size 128 -o '$dir/out/%s.jpg' in-$n/*.jpg"
magick1="$fresh MAGICK_THREAD_LIMIT=1 mogrify -path out -define jpeg:size=256x256 -thumbnail 128x128 in-$n/*.jpg"

report() {  # WHAT OURS-CMD REF-NAME REF-CMD
    median_pair "$2" "$4"
    local a b
    a=$(printf '%.2f' "$MEDIAN_A")
    b=$(printf '%.2f' "$MEDIAN_B")
    echo "$1: $a s; $3: $b s; R $(echo "scale=2; $MEDIAN_B / $MEDIAN_A" | bc)" >&2
    row "$1" "$a" "$3" "$b" s
}
report "catalogue of $n JPEGs 4000×3000, --jobs 1" "$ours1" "VIPS_CONCURRENCY=1 vipsthumbnail --size 128" "$vips1"
report "catalogue of $n JPEGs 4000×3000, --jobs $cores" "$oursN" "VIPS_CONCURRENCY=1 vipsthumbnail --size 128" "$vips1"
report "catalogue of $n JPEGs 4000×3000, --jobs 1" "$ours1" "MAGICK_THREAD_LIMIT=1 mogrify -define jpeg:size=256x256 -thumbnail 128x128" "$magick1"
report "catalogue of $n JPEGs 4000×3000, --jobs $cores" "$oursN" "MAGICK_THREAD_LIMIT=1 mogrify -define jpeg:size=256x256 -thumbnail 128x128" "$magick1"
report "thumbnails --size 128 of $n JPEGs 4000×3000, --jobs 1" "$thumbs1" "VIPS_CONCURRENCY=1 vipsthumbnail --size 128" "$vips1"
report "thumbnails --size 128 of $n JPEGs 4000×3000, --jobs $cores" "$thumbsN" "VIPS_CONCURRENCY=1 vipsthumbnail --size 128" "$vips1"
rm -rf out
