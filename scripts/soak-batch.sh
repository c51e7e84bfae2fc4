#!/usr/bin/env bash
# Kill-and-rerun soak of the batch commands (a bench, not a CI test): for
# each command, ROUNDS runs over FILES pictures (with --overwrite, so that
# every round works and replaces) are killed with SIGKILL at a random
# moment, then one plain run finishes the job. Afterwards every source must
# be byte for byte as before, every result must read back whole, and no
# temporary may be left. Temporaries of a killed run are only removed by a
# later run once they are an hour old, so the script ages what the kills
# left before the last run, as the next day's run would find them.
#
#   scripts/soak-batch.sh [BUILD] [ROUNDS] [FILES]     (default build/release 20 200)
set -euo pipefail
build="${1:-build/release}"
rounds="${2:-20}"
files="${3:-200}"
cd "$(dirname "$0")/.."
cli="$PWD/$build/cli/mirell-cli"
[ -x "$cli" ] || { echo "no $cli" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is needed for the sources" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mirell-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
for i in $(seq -w 1 "$files"); do
  convert -size 640x480 "plasma:fractal" -seed "$i" "$work/src/p$i.jpg" 2>/dev/null ||
    convert -size 640x480 gradient:red-blue "$work/src/p$i.jpg"
done
(cd "$work/src" && sha256sum ./* >"$work/sums")

status=0
soak() {
  local name="$1"; shift
  local out="$work/out-$name" killed=0 start end
  mkdir "$out"
  start=$(date +%s.%N)
  for _ in $(seq 1 "$rounds"); do
    "$cli" "$@" --overwrite --out "$out" "$work"/src/*.jpg >/dev/null 2>&1 &
    local pid=$!
    sleep "0.$((RANDOM % 900 + 50))"
    if kill -9 "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
    wait "$pid" 2>/dev/null || true
  done
  local left
  left=$(find "$out" -name '.mirell-*' | wc -l)
  find "$out" -name '.mirell-*' -exec touch -d '2 hours ago' {} +
  "$cli" "$@" --out "$out" "$work"/src/*.jpg >/dev/null 2>"$work/last-$name.err" || {
    echo "$name: the run after the kills failed"; cat "$work/last-$name.err"; status=1; }
  end=$(date +%s.%N)
  (cd "$work/src" && sha256sum -c --quiet "$work/sums") || { echo "$name: a source changed"; status=1; }
  local results bad=0 temps
  results=$(find "$out" -type f ! -name '.mirell-*' | wc -l)
  temps=$(find "$out" -name '.mirell-*' | wc -l)
  for f in "$out"/*; do
    identify -regard-warnings "$f" >/dev/null 2>&1 || bad=$((bad + 1))
  done
  [ "$results" -eq "$files" ] || status=1
  [ "$bad" -eq 0 ] && [ "$temps" -eq 0 ] || status=1
  printf '%-14s %2d rounds, %2d killed mid-run, %3d temporaries left by kills, %3d/%d results, %d unreadable, %d temporaries after, %.0f s\n' \
    "$name" "$rounds" "$killed" "$left" "$results" "$files" "$bad" "$temps" "$(echo "$end - $start" | bc)"
}

# The rename moves the files themselves: each round renames the folder's
# files (as they are named then) to another base, killed at a random
# moment; a run that finds a killed run's journal finishes or undoes it and
# renames nothing (exit 1). At the end every picture must be there once,
# under a name of the last base, with no temporary name or journal left.
soak_rename() {
  local dir="$work/ren" killed=0 journals=0 recovered=0 start end base
  mkdir "$dir"
  cp "$work"/src/*.jpg "$dir"/
  start=$(date +%s.%N)
  for round in $(seq 1 "$rounds"); do
    base="r$((round % 2))-"
    "$cli" rename --base "$base" "$dir"/* >/dev/null 2>&1 &
    local pid=$!
    sleep "0.0$((RANDOM % 40 + 10))"
    if kill -9 "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
    wait "$pid" 2>/dev/null || true
    if [ -e "$dir/mirell-rename.journal" ]; then journals=$((journals + 1)); fi
  done
  find "$dir" -name '.mirell-*' -exec touch -d '2 hours ago' {} +
  for base in last- final-; do
    if ! "$cli" rename --base "$base" "$dir"/* >/dev/null 2>"$work/last-rename.err"; then
      recovered=$((recovered + 1))
      "$cli" rename --base "$base" "$dir"/* >/dev/null 2>>"$work/last-rename.err" || {
        echo "rename: the run after the recovery failed"; cat "$work/last-rename.err"; status=1; }
    fi
  done
  end=$(date +%s.%N)
  local same named temps
  same=$(cd "$dir" && sha256sum ./* | cut -d' ' -f1 | sort | cmp -s - <(cut -d' ' -f1 "$work/sums" | sort) && echo yes || echo no)
  named=$(find "$dir" -name 'final-*.jpg' | wc -l)
  temps=$(find "$dir" -name 'mirell-rename*' -o -name '.mirell-*' | wc -l)
  [ "$same" = yes ] && [ "$named" -eq "$files" ] && [ "$temps" -eq 0 ] || status=1
  printf '%-14s %2d rounds, %2d killed mid-run, %2d left a journal, %d recoveries at the end, every picture once: %s, %3d/%d named, %d temporaries or journals after, %.1f s\n' \
    rename "$rounds" "$killed" "$journals" "$recovered" "$same" "$named" "$files" "$temps" "$(echo "$end - $start" | bc)"
}

soak batch-convert batch-convert --to png --jobs 4
soak thumbnails thumbnails --size 160 --jobs 4
soak_rename
exit "$status"
