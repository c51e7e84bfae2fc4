#!/usr/bin/env bash
# The cluster recipes of scripts/cluster/ on this machine: a Slurm job array
# of 4 tasks over a few hundred generated photos, one task cancelled half way
# and submitted again, then the same list through GNU parallel on localhost
# with some results removed and made again. Every result must exist once,
# decode at the right size, and no source may change. Exit 77 (skipped) when
# Slurm, munge or GNU parallel is missing or the test is not root.
#
#   cluster_test.sh MIRELL_CLI SOURCE_DIR
set -uo pipefail
cli=${1:?mirell-cli} src=${2:?source folder}
cluster=$src/scripts/cluster
for tool in sbatch slurmctld munged parallel; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "SKIP: python3-pil is not installed"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: a Slurm node needs root"; exit 77; }

d=$(mktemp -d /tmp/mirell-cluster.XXXXXX)
chmod 755 "$d"
stop() { "$cluster"/single-node-slurm.sh stop "$d/slurm"; rm -rf "$d"; }
trap stop EXIT
fail() { echo "FAIL: $*"; exit 1; }

# 300 photos on three "cards" whose file names repeat (IMG_0001.JPG on each),
# as the cards of one shoot do. Task 1's share (every 4th of the sorted list
# from the second) are large noisy photos, so that it is still at work when
# it is cancelled; the others are small and vary in size.
/usr/bin/python3 - "$d/photos" <<'PY'
import os, shutil, sys
from PIL import Image
root = sys.argv[1]
big = os.path.join(root, "big.jpg")
os.makedirs(root)
Image.effect_noise((2000, 1500), 60).convert("RGB").save(big, quality=90)
for card in range(3):
    folder = os.path.join(root, "card%d" % card, "DCIM")
    os.makedirs(folder)
    for i in range(100):
        path = os.path.join(folder, "IMG_%04d.JPG" % (i + 1))
        if (card * 100 + i) % 4 == 1:
            shutil.copy(big, path)
            continue
        w, h = 320 + 8 * (i % 5), 240 - 8 * (i % 3)
        Image.new("RGB", (w, h), ((i * 7) % 256, (card * 90) % 256, (i * 3) % 256)).save(
            path, quality=90)
os.remove(big)
PY
find "$d/photos" -name '*.JPG' | sort > "$d/photos.list"
count=$(wc -l < "$d/photos.list")
[ "$count" -eq 300 ] || fail "made $count photos"
(cd "$d/photos" && find . -type f -print0 | sort -z | xargs -0 sha256sum) > "$d/sums"

# Every source has one thumbnail below OUT at its card's folder, complete
# and at most 48 pixels on its longer side; nothing else is there.
check_results() {
  local out=$1
  /usr/bin/python3 - "$d/photos.list" "$d/photos" "$out" <<'PY' || fail "results in $out"
import os, sys
from PIL import Image
listed, photos, out = sys.argv[1:4]
want = set()
for line in open(listed):
    rel = os.path.relpath(line.rstrip("\n"), photos)
    want.add(os.path.splitext(rel)[0] + ".jpg")
have = set()
for folder, _, files in os.walk(out):
    for f in files:
        have.add(os.path.relpath(os.path.join(folder, f), out))
extra, missing = sorted(have - want), sorted(want - have)
if extra or missing:
    sys.exit("extra %s missing %s" % (extra[:5], missing[:5]))
for rel in want:
    with Image.open(os.path.join(out, rel)) as im:
        im.load()
        if max(im.size) != 48:
            sys.exit("%s is %dx%d" % (rel, im.size[0], im.size[1]))
PY
  (cd "$d/photos" && sha256sum --quiet -c "$d/sums") || fail "a source changed"
}

# --- Slurm: 4 tasks, one cancelled half way and submitted again ---
setup=$("$cluster"/single-node-slurm.sh start "$d/slurm") || {
  rc=$?; [ $rc -eq 77 ] && exit 77; fail "the Slurm node did not start"; }
eval "$setup"
mkdir -p "$d/out" "$d/logs"
submit() {  # submit ARRAY-SPEC: prints the job id
  MIRELL_CLI="$cli" sbatch --parsable --array="$1" --output="$d/logs/%A_%a.log" \
    --export=ALL,MIRELL_CLI="$cli" \
    "$cluster"/mirell-array.sbatch 4 thumbnails --size 48 --files-from "$d/photos.list" \
    --out "$d/out"
}
wait_job() {  # wait_job ID: until the queue no longer holds it (at most 120 s)
  for _ in $(seq 1 1200); do
    [ -z "$(squeue -h -j "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  fail "job $1 did not end"
}
echo "$(date +%T) photos made, node up"
job=$(submit 0-3) || fail "sbatch"
# Task 1 is cancelled once some of its thumbnails exist and before all do
# (its share is every 4th file of the sorted list from the second).
mine=$(awk 'NR % 4 == 2' "$d/photos.list")
cancelled=0
for _ in $(seq 1 600); do
  made=0
  while IFS= read -r p; do
    rel=${p#"$d/photos/"}
    [ -f "$d/out/${rel%.*}.jpg" ] && made=$((made + 1))
  done <<< "$mine"
  if [ "$made" -ge 5 ]; then
    [ "$made" -lt 75 ] && cancelled=1
    scancel "${job}_1"
    break
  fi
  sleep 0.05
done
wait_job "$job"
# The cancelled task told what it did before it stopped.
grep -q "stopped" "$d/logs/${job}_1.log" || [ "$cancelled" -eq 0 ] ||
  fail "task 1 did not stop cleanly: $(cat "$d/logs/${job}_1.log")"
again=$(submit 1) || fail "sbatch again"
wait_job "$again"
grep -q "skipped (exist)" "$d/logs/${again}_1.log" || fail "no summary: $(cat "$d/logs/${again}_1.log")"
check_results "$d/out"
find "$d/out" -name '.mirell-*' | grep -q . && fail "temporaries left"
echo "$(date +%T) slurm: 300 thumbnails, task 1 cancelled half way: $cancelled"

# --- GNU parallel on localhost: the same list, then a rerun after losses ---
mkdir -p "$d/out2"
run_parallel() {
  MIRELL_CLI="$cli" MIRELL_JOBLOG="$d/joblog.$1" "$cluster"/mirell-parallel.sh 4 : \
    thumbnails --size 48 --files-from "$d/photos.list" --out "$d/out2" --quiet >"$d/parallel.$1.out" 2>&1 ||
    fail "GNU parallel run $1"
}
run_parallel 1
check_results "$d/out2"
rm -f "$d"/out2/card1/DCIM/IMG_00[1-3]*.jpg
before=$(find "$d/out2" -name '*.jpg' | wc -l)
run_parallel 2
check_results "$d/out2"
echo "$(date +%T) parallel: 300 thumbnails, $((300 - before)) made again"
