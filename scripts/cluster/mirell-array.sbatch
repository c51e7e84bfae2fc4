#!/bin/bash
# One Slurm job array over one list of photos. Each task takes its share of
# the sorted list (--shard K/N): the tasks never talk to each other, a task
# that is cancelled or pre-empted stops after the files in flight, and the
# same task submitted again makes only the results that are missing.
#
#   N=4
#   sbatch --array=0-$((N-1)) scripts/cluster/mirell-array.sbatch $N \
#       thumbnails --size 256 --files-from photos.list --out /shared/thumbs
#   sbatch --array=2 scripts/cluster/mirell-array.sbatch $N thumbnails ...   # task 2 again
#
# N comes first because SLURM_ARRAY_TASK_COUNT is the size of the array as
# submitted: 1 for a task submitted again on its own. The rest is a
# mirell-cli batch command line; --jobs follows --cpus-per-task unless given.
#SBATCH --job-name=mirell
#SBATCH --cpus-per-task=1
#SBATCH --output=mirell-%A_%a.log
set -euo pipefail
tasks=${1:?the number of array tasks first}
shift
: "${SLURM_ARRAY_TASK_ID:?run through sbatch --array}"
# No progress line in a log; the summary at the end says what was done.
exec "${MIRELL_CLI:-mirell-cli}" "$1" --jobs "${SLURM_CPUS_PER_TASK:-1}" --progress none \
  "${@:2}" --shard "$SLURM_ARRAY_TASK_ID/$tasks"
