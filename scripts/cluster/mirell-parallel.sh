#!/bin/bash
# The same split with GNU parallel over ssh: N shards of one list on the
# machines given (":" is this one), each machine running as many as it has
# cores. Every machine must see the list, the photos and the output folder
# at the same paths (shared storage).
#
#   scripts/cluster/mirell-parallel.sh 8 ":,node2,node3" \
#       thumbnails --size 256 --files-from /shared/photos.list --out /shared/thumbs
#
# --joblog with --resume-failed makes a rerun of this line start only the
# shards that did not finish; inside a shard, the results that exist are
# skipped.
set -euo pipefail
shards=${1:?the number of shards} logins=${2:?ssh logins, ":" for this machine}
shift 2
joblog=${MIRELL_JOBLOG:-mirell-parallel.joblog}
cli=${MIRELL_CLI:-mirell-cli}
seq 0 $((shards - 1)) |
  parallel -q --sshlogin "$logins" --joblog "$joblog" --resume-failed --line-buffer \
    "$cli" "$1" --jobs 1 --progress none "${@:2}" --shard "{}/$shards"
