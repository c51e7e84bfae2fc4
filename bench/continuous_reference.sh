#!/usr/bin/env bash
# Folder-wide resizing of BENCH_COUNT JPEGs (4000 × 3000, default 30) to
# 160 × 120 JPEG: mirell-cli resize-all beside ImageMagick's mogrify and
# vipsthumbnail on the same files, whole processes, round after round.
# vipsthumbnail decodes at a reduced DCT scale, while the resizing
# interpolates from the full picture as the dialog defines it. Folder-wide
# runs are long, so the medians are of min(RUNS, 3) rounds.
#
#   bench/continuous_reference.sh     (RUNS, BENCH_COUNT: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli
cli=$BENCH_BUILD/cli/mirell-cli
n=${BENCH_COUNT:-30}
many_jpegs "$n"
out=$(mktemp -d /tmp/mirell-bench-resize-XXXXXX)
trap 'rm -rf "$out"' EXIT
files="${JPEGS[*]}"
declare -A cmd=(
    [ours]="'$cli' resize-all --width 160 --height 120 --to jpg --base photo --out '$out' $files"
    [im]="mogrify -path '$out' -resize 160x120 -format jpg $files"
    [vips]="vipsthumbnail --size 160x120 -o '$out/%s.jpg' $files"
)
runs=${RUNS:-5}
[ "$runs" -gt 3 ] && runs=3
for ((r = 1; r <= runs; r++)); do
    echo "round $r of $runs ($n files)" >&2
    for k in ours im vips; do
        rm -rf "${out:?}"/*
        time_once "${cmd[$k]}"
        tally "$k" "$ELAPSED"
        [ "$(ls "$out" | wc -l)" -eq "$n" ] || { echo "$k wrote $(ls "$out" | wc -l) of $n files" >&2; exit 1; }
    done
done
tally_median ours
ours=$MEDIAN
what="folder-wide resizing of $n JPEGs 4000 × 3000 to 160 × 120 JPEG, \`mirell-cli resize-all\`, median of $runs"
tally_median im
row "$what" "$ours" "\`mogrify -resize 160x120\`" "$MEDIAN"
tally_median vips
row "$what" "$ours" "\`vipsthumbnail --size 160x120\` (decodes at a reduced DCT scale)" "$MEDIAN"
