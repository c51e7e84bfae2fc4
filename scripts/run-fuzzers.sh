#!/usr/bin/env bash
# Runs every fuzz target of a build for a fixed number of seconds over its
# seed corpus (fuzz/corpus/NAME), after replaying once each of the crashers
# that must keep failing cleanly (tests/crashers/NAME). The crashers do not
# seed the run: most are huge pictures declared in a few bytes or files of
# thousands of frames (120 KB), slow by design, and their mutants would keep
# a short run on those paths and raise the length limit of every input it
# makes. tests/formats/hostile_readers_test.cpp reads each of them too.
#
#   scripts/run-fuzzers.sh [BUILD] [SECONDS] [JOBS]
#
# The random seed is fixed (MIRELL_FUZZ_SEED, default 1), so a run repeats the
# mutations of an earlier one with the same sources: a finding is reproduced
# by running again, and a longer run here covers what a shorter one will meet.
# Set MIRELL_FUZZ_SEED=0 for a fresh seed each run (the long runs of
# fuzz/README.md).
#
# JOBS targets run at once (default 1). Each target's last figures
# (executions, coverage, features, corpus) are printed when it ends; a failing
# target prints the tail of its log and copies its reproducer to
# build/fuzz-artifacts/NAME/; once the fault is mended, keep it in
# tests/crashers/NAME/.
set -euo pipefail
build="${1:-build/asan}"
seconds="${2:-20}"
jobs="${3:-1}"
export MIRELL_FUZZ_SEED="${MIRELL_FUZZ_SEED:-1}"
cd "$(dirname "$0")/.."
shopt -s nullglob

run_one() {
  local f="$1" seconds="$2"
  local name work
  name=$(basename "$f" _fuzzer)
  work=$(mktemp -d)
  mkdir "$work/corpus" "$work/tmp"
  # Whatever way the run ends, its folder goes; the harness keeps its own
  # scratch folder inside it through TMPDIR.
  # shellcheck disable=SC2064 # the folder is fixed now; $work is gone by exit
  trap "rm -rf '$work'" EXIT
  trap 'exit 130' INT TERM
  local seeds=() dict=() replay=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  [ -f "fuzz/dict/$name.dict" ] && dict+=("-dict=fuzz/dict/$name.dict")
  shopt -s nullglob
  local c
  for c in "tests/crashers/$name"/*; do
    if [ -f "$c" ]; then replay+=("$c"); fi
  done
  local status=0
  # Given files, libFuzzer runs each once; a crash, hang or broken promise
  # fails the target before any fuzzing.
  if [ ${#replay[@]} -gt 0 ] && ! TMPDIR="$work/tmp" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
        "$f" -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$work/" "${replay[@]}" \
        >"$work/log" 2>&1 </dev/null; then
    echo "== $name FAILED replaying tests/crashers/$name"
    tail -n 60 "$work/log"
    return 1
  fi
  # The corpus folder comes first so that new inputs go there, never into
  # the seed folders of the repository. Most of the time goes to pictures
  # of at most 2^16 pixels (the harness's cap); a tenth each to pictures up
  # to the readers' own limits and to runs in which one allocation of every
  # read fails (fuzz/harness.h).
  local tenth=$(( seconds / 10 > 0 ? seconds / 10 : 1 ))
  local most=$(( seconds - 2 * tenth > 0 ? seconds - 2 * tenth : 1 ))
  local failed=0 phase time
  for phase in "MIRELL_FUZZ_PIXELS= $most" "MIRELL_FUZZ_PIXELS=full $tenth" \
               "MIRELL_FUZZ_MEM_FAIL=1 $tenth"; do
    time="${phase##* }"
    if ! env "${phase% *}" TMPDIR="$work/tmp" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
          LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
          "$f" -seed="$MIRELL_FUZZ_SEED" -max_total_time="$time" -rss_limit_mb=2048 -timeout=10 "${dict[@]}" \
          -artifact_prefix="$work/" "$work/corpus" "${seeds[@]}" >>"$work/log" 2>&1 </dev/null; then
      failed=1
      break
    fi
  done
  if [ $failed -eq 1 ]; then
    {
      echo "== $name FAILED"
      tail -n 60 "$work/log"
      for a in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
        mkdir -p "build/fuzz-artifacts/$name"
        cp "$a" "build/fuzz-artifacts/$name/"
        echo "reproducer kept: build/fuzz-artifacts/$name/$(basename "$a")"
      done
    }
    status=1
  else
    # libFuzzer's last status line: executions, coverage, features, corpus.
    echo "== $name: $(grep -E '^#[0-9]+[[:space:]]' "$work/log" | tail -n 1 || true)" \
      "(new corpus $(find "$work/corpus" -type f | wc -l) files, ${#replay[@]} crashers replayed)"
  fi
  return $status
}
export -f run_one

targets=("$build"/fuzz/*_fuzzer)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }
echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$0" "$1"' {} "$seconds"
