#!/usr/bin/env bash
# mirell-cli batch-convert of BENCH_COUNT JPEGs (4000 × 3000, default 30) to
# TIFF and to BMP, one job and one per core, beside ImageMagick's mogrify
# writing the same format: one thread, and one single-threaded mogrify per
# file, a core each (xargs -P; mogrify's own threads hardly help here).
# Every run writes into an emptied folder on tmpfs (/dev/shm, or
# BENCH_SCRATCH): a gigabyte per run on a shared virtual disk would time its
# write-back instead of the conversion. Folder-wide runs are long, so the
# medians are of min(RUNS, 3) rounds.
#
#   bench/batch_convert_reference.sh     (RUNS, BENCH_COUNT: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli
cli=$BENCH_BUILD/cli/mirell-cli
n=${BENCH_COUNT:-30}
many_jpegs "$n"
cores=$(nproc)
scratch=${BENCH_SCRATCH:-/dev/shm}
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=/tmp
out=$(mktemp -d "$scratch/mirell-bench-batch-XXXXXX")
trap 'rm -rf "$out"' EXIT
files="${JPEGS[*]}"
declare -A cmd=()
for fmt in tif bmp; do
    cmd[$fmt ours 1]="'$cli' batch-convert --to $fmt --jobs 1 --out '$out' $files"
    cmd[$fmt ours n]="'$cli' batch-convert --to $fmt --jobs $cores --out '$out' $files"
    cmd[$fmt im 1]="MAGICK_THREAD_LIMIT=1 mogrify -path '$out' -compress none -format $fmt $files"
    cmd[$fmt im p]="printf '%s\n' $files | MAGICK_THREAD_LIMIT=1 xargs -P $cores -n 1 mogrify -path '$out' -compress none -format $fmt"
done
runs=${RUNS:-5}
[ "$runs" -gt 3 ] && runs=3
for ((r = 1; r <= runs; r++)); do
    echo "round $r of $runs ($n files)" >&2
    for fmt in tif bmp; do
        for k in "ours 1" "ours n" "im 1" "im p"; do
            rm -rf "${out:?}"/*
            time_once "${cmd[$fmt $k]}"
            tally "$fmt $k" "$ELAPSED"
            [ "$(ls "$out" | wc -l)" -eq "$n" ] || { echo "$fmt $k wrote $(ls "$out" | wc -l) of $n files" >&2; exit 1; }
        done
    done
done
m() { tally_median "$1"; echo "$MEDIAN"; }
where=$([ "$scratch" = /tmp ] && echo /tmp || echo tmpfs)
for fmt in tif bmp; do
    name=$([ $fmt = tif ] && echo TIFF || echo BMP)
    what() { echo "\`mirell-cli batch-convert --to $fmt --jobs $1\` of $n JPEGs 4000 × 3000 to $name, written to $where, median of $runs"; }
    row "$(what 1)" "$(m "$fmt ours 1")" "\`mogrify -format $fmt\`, one thread" "$(m "$fmt im 1")"
    row "$(what "$cores")" "$(m "$fmt ours n")" "one-thread \`mogrify\` per file, $cores at a time (\`xargs -P\`)" "$(m "$fmt im p")"
done
