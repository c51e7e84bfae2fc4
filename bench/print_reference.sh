#!/usr/bin/env bash
# Printing into PDF files beside ImageMagick making the same pages from the
# same 4000 × 3000 JPEGs (q90, bench/lib.sh distinct_jpegs: every photo its
# own pixels, as a card of photos has them). Debian's ImageMagick policy
# forbids writing PDF, so its pages are JPEG files at quality 90, one a page
# — what its PDF would embed:
#   - contact sheets of BENCH_COUNT photos (default 200; --quick 48) at 24 a
#     page on A4 at 300 dpi, against `montage -define jpeg:size=… -quality 90`
#     with a 4 × 6 tile of the same cell size: wall time and the size of the
#     pages;
#   - a sheet of 32 stickers of one photo, against `montage` of 32 copies:
#     wall time and size;
#   - the contact sheets' peak memory against the largest decoded picture
#     (4000 × 3000 × 3 bytes), and a 12-month calendar page's file size.
# R is the reference's figure over ours: above 1 we are faster or smaller.
#
#   bench/print_reference.sh        (RUNS: see bench/lib.sh; default 3 here)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli cli/mirell-cli-qt
command -v montage >/dev/null || { echo "montage missing (imagemagick)" >&2; exit 1; }
count=${BENCH_COUNT:-200}
[ "${BENCH_QUICK:-0}" = 1 ] && count=48
distinct_jpegs "$count"
cli=$BENCH_BUILD/cli/mirell-cli
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen MIRELL_CONFIG_DIR=$out/config
mkdir -p "$MIRELL_CONFIG_DIR"
# A4 less 5 mm margins at 300 dpi is 2362 × 3390 pixels: 24 cells of 590 × 565.
cell=590x565
ours_list="'$cli' print-list --per-page 24 --dpi 300 --overwrite --pdf '$out/list.pdf' ${JPEGS[*]}"
# One montage a page: its resource policy (1 GiB of pixel cache) holds 24
# decoded photos, not 200.
ref_list=""
for ((i = 0; i < count; i += 24)); do
    ref_list+="montage -define jpeg:size=$cell -quality 90 -tile 4x6 -geometry ${cell}+0+0 \
  -density 300 ${JPEGS[*]:i:24} '$out/list-ref-$((i / 24)).jpg' && "
done
ref_list+="true"
one=${JPEGS[0]}
copies=()
for ((i = 0; i < 32; i++)); do copies+=("$one"); done
ours_stickers="'$cli' print-sheet --copies 32 --dpi 600 --overwrite --pdf '$out/stickers.pdf' '$one'"
ref_stickers="montage -define jpeg:size=590x424 -quality 90 -tile 4x8 -geometry 590x424+0+0 \
  -density 300 ${copies[*]} '$out/stickers-ref.jpg'"
RUNS=${RUNS:-3} median_pair "$ours_list" "$ref_list"
list_ours=$MEDIAN_A list_ref=$MEDIAN_B
RUNS=${RUNS:-3} median_pair "$ours_stickers" "$ref_stickers"
sticker_ours=$MEDIAN_A sticker_ref=$MEDIAN_B
# MB of the files a name stands for: montage numbers its pages (NAME-0.jpg…)
# when there are several.
mb() {
    local stem=${1%.*} ext=${1##*.} total
    total=$(cat "$1" "$stem"-[0-9]*."$ext" 2>/dev/null | wc -c || true)
    echo "scale=2; $total / 1000000" | bc
}
peak_mb "$ours_list"
list_peak=$PEAK_MB
bash -c "'$cli' calendar --year 2027 --month 4 --kind 5 --months 12 --image '$one' --dpi 300 \
  --overwrite --pdf '$out/calendar.pdf'" >/dev/null 2>&1
row "contact sheets of $count JPEGs 4000 × 3000, 24 a page, A4 at 300 dpi" "$list_ours" \
    "ImageMagick \`montage -define jpeg:size=$cell -quality 90\`, 4 × 6" "$list_ref"
row "contact sheets of $count JPEGs, 24 a page: PDF file size" "$(mb "$out/list.pdf")" \
    "ImageMagick \`montage … -quality 90\`: its JPEG pages" "$(mb "$out/list-ref.jpg")" MB
row "contact sheets of $count JPEGs, 24 a page: peak memory" "$list_peak" \
    "the largest decoded picture, 4000 × 3000 × 3 bytes" "36.0" MB
row "sheet of 32 stickers of a 4000 × 3000 JPEG, A4 at 600 dpi" "$sticker_ours" \
    "ImageMagick \`montage\` of 32 copies, 4 × 8" "$sticker_ref"
row "sheet of 32 stickers: PDF file size" "$(mb "$out/stickers.pdf")" \
    "ImageMagick \`montage\` of 32 copies: its JPEG page" "$(mb "$out/stickers-ref.jpg")" MB
row "calendar page of 12 months with a 4000 × 3000 photo, A4 at 300 dpi: PDF file size" \
    "$(mb "$out/calendar.pdf")" "—" "-" MB
