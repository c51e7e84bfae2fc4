#!/usr/bin/env bash
# Batch work beyond one process: (1) how soon `--files-from -` with 100 000
# paths starts converting (the time to the first finished file, beside `sort`
# reading the same list); (2) thumbnails of BENCH_COUNT photos (default 400,
# 2000 × 1500) through a Slurm job array of 1, 2 and 4 tasks on a one-node
# cluster started here (scripts/cluster/single-node-slurm.sh; needs root),
# beside `xargs -P` running mirell-cli over the same list in as many
# processes. The Slurm rows are skipped when Slurm cannot start.
#
#   bench/cluster_reference.sh      (RUNS, BENCH_COUNT: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs cli/mirell-cli
cli=$BENCH_BUILD/cli/mirell-cli
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/mirell-bench-cluster-XXXXXX)
chmod 755 "$work"
cleanup() { "$root"/scripts/cluster/single-node-slurm.sh stop "$work/slurm" >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT

# (1) One real photo first, then 99 999 names that do not exist (each fails
# at once): the first result shows how long the list took to take in.
/usr/bin/python3 -c 'from PIL import Image; Image.new("RGB", (64, 48), (9, 99, 199)).save("'"$work"'/first.bmp")'
{ echo "$work/first.bmp"; seq -f "$work/none/p%06g.bmp" 2 100000; } > "$work/list"
mkdir -p "$work/o1"
first="rm -f '$work'/o1/*; '$cli' batch-convert --to bmp --jobs 1 --progress=json --files-from - --out '$work/o1' < '$work/list' 2>/dev/null | head -n 1 >/dev/null"
median_pair "$first" "sort '$work/list' > /dev/null"
row "\`mirell-cli batch-convert --files-from -\` with 100 000 paths: time to the first finished file" \
    "$MEDIAN_A" "\`sort\` of the same list" "$MEDIAN_B"

# (2) The photos: copies of one noisy picture, so that making them is quick.
n=${BENCH_COUNT:-400}
[ "${BENCH_QUICK:-0}" = 1 ] && n=40
/usr/bin/python3 - "$work/photos" "$n" <<'PY'
import os, shutil, sys
from PIL import Image
root, n = sys.argv[1], int(sys.argv[2])
os.makedirs(root)
one = os.path.join(root, "one.jpg")
Image.effect_noise((2000, 1500), 60).convert("RGB").save(one, quality=90)
for i in range(n):
    shutil.copy(one, os.path.join(root, "P%05d.JPG" % i))
os.remove(one)
PY
find "$work/photos" -name '*.JPG' | sort > "$work/photos.list"
setup=$("$root"/scripts/cluster/single-node-slurm.sh start "$work/slurm" 2>/dev/null) || setup=
runs=${RUNS:-5}
[ "$runs" -gt 3 ] && runs=3
for tasks in 1 2 4; do
    xargs_cmd="rm -rf '$work/x'; mkdir '$work/x'; xargs -a '$work/photos.list' -P $tasks -n $(( (n + tasks - 1) / tasks )) '$cli' thumbnails --size 256 --jobs 1 --quiet --out '$work/x'"
    if [ -n "$setup" ]; then
        eval "$setup"
        # Polled every 50 ms: sbatch --wait looks only every few seconds.
        slurm_cmd="rm -rf '$work/s'; mkdir '$work/s'; j=\$(sbatch --parsable --array=0-$((tasks - 1)) --output=/dev/null --export=ALL,MIRELL_CLI='$cli' '$root/scripts/cluster/mirell-array.sbatch' $tasks thumbnails --size 256 --quiet --files-from '$work/photos.list' --out '$work/s'); while [ -n \"\$(squeue -h -j \$j 2>/dev/null)\" ]; do sleep 0.05; done"
        RUNS=$runs median_pair "$slurm_cmd" "$xargs_cmd"
        [ "$(ls "$work/s" | wc -l)" -eq "$n" ] || { echo "the array made $(ls "$work/s" | wc -l) of $n" >&2; exit 1; }
        row "thumbnails (256 px) of $n JPEGs 2000 × 1500 by a Slurm job array of $tasks task(s) on one node, submit to done" \
            "$MEDIAN_A" "\`xargs -P $tasks\` of mirell-cli over the same list" "$MEDIAN_B"
    else
        echo "Slurm did not start (root, slurm-wlm and munge are needed): no array rows" >&2
        break
    fi
done
