#!/usr/bin/env bash
# Runs every fuzz target of a build for a fixed number of seconds over its
# seed corpus (fuzz/corpus/NAME) and the crashers that must keep failing
# cleanly (tests/crashers/NAME).
set -euo pipefail
build="${1:-build/asan}"
seconds="${2:-20}"
cd "$(dirname "$0")/.."
shopt -s nullglob
status=0
for f in "$build"/fuzz/*_fuzzer; do
  name=$(basename "$f" _fuzzer)
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  [ -d "tests/crashers/$name" ] && seeds+=("tests/crashers/$name")
  dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict+=("-dict=fuzz/dict/$name.dict")
  echo "== fuzzing $name for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "$f" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -timeout=10 "${dict[@]}" -artifact_prefix="$work/" "$work" "${seeds[@]}" \
        >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    status=1
  else
    grep -E '^(#[0-9]+ *DONE|Done)' "$work/log" | tail -n 1 || true
  fi
  rm -rf "$work"
done
exit $status
