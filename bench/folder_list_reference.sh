#!/usr/bin/env bash
# The folder list of a folder of 10 000 image files (bench/folder_list_bench,
# in process, the folder warm) beside `ls` listing and sorting the same
# folder as a process. RUNS interleaved repetitions.
#
#   bench/folder_list_reference.sh     (RUNS: see bench/lib.sh)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
needs bench/folder_list_bench
runs=${RUNS:-5}
declare -A med=()
while IFS=$'\t' read -r name secs; do
    case $name in *_median) med[${name%_median}]=$secs ;; esac
done < <(gbench_run "$BENCH_BUILD/bench/folder_list_bench" --benchmark_repetitions="$runs" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
ours=${med[BM_FolderList10000/real_time]:-} theirs=${med[BM_FolderList10000_ls/real_time]:-}
[ -n "$ours" ] && [ -n "$theirs" ] || { echo "folder_list_bench gave no figures (have: ${!med[*]})" >&2; exit 1; }
row "folder list of a folder of 10 000 image files: all of them sorted and the 500 around the opened one, warm" \
    "$ours" "\`LC_ALL=C ls\` of the folder (a process)" "$theirs"
