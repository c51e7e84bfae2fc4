#!/usr/bin/env bash
# Start-up of mirell-cli, which links no Qt, beside cjpeg's; and the cost of
# handing a Qt command to mirell-cli-qt beside starting that program directly.
# Each figure is one start: a loop of LOOP (default 100) starts timed as one
# run, divided by LOOP, so the shell's own start falls outside the figure.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
needs cli/mirell-cli cli/mirell-cli-qt
command -v cjpeg >/dev/null || { echo "cjpeg is not installed" >&2; exit 2; }
cli=$BENCH_BUILD/cli/mirell-cli
qt=$BENCH_BUILD/cli/mirell-cli-qt
loop=${LOOP:-100}
each() { echo "scale=6; $1 / $loop" | bc; }
repeat() { echo "for ((i = 0; i < $loop; i++)); do $1; done"; }

echo "mirell-cli --version beside cjpeg -version, $loop starts a run" >&2
median_pair "$(repeat "'$cli' --version")" "$(repeat "cjpeg -version")"
row "\`mirell-cli --version\`, one start" "$(each "$MEDIAN_A")" "\`cjpeg -version\`" "$(each "$MEDIAN_B")"

echo "a Qt command through mirell-cli beside mirell-cli-qt itself" >&2
median_pair "$(repeat "QT_QPA_PLATFORM=offscreen '$cli' print-sheet --help")" \
    "$(repeat "QT_QPA_PLATFORM=offscreen '$qt' print-sheet --help")"
row "\`mirell-cli print-sheet --help\`, one start, handed to mirell-cli-qt" "$(each "$MEDIAN_A")" \
    "\`mirell-cli-qt print-sheet --help\` started directly" "$(each "$MEDIAN_B")"
