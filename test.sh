#!/usr/bin/env bash
# Builds Mirell (release) and runs every test: with the CUPS test queue the
# printer tests need (started when this machine can), and with an empty home
# of their own, so that nothing a test does lands in the user's; anything
# that appears there fails the run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/start-cups.sh || echo "CUPS could not be started; the printer tests will skip"
preset="${MIRELL_PRESET:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export QT_QPA_PLATFORM=offscreen
home=$(mktemp -d "${TMPDIR:-/tmp}/mirell-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
status=0
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$home" \
  ctest --preset "$preset" -j"${MIRELL_TEST_JOBS:-$(nproc)}" "$@" || status=$?
if [ -n "$(find "$home" -mindepth 1 -print -quit)" ]; then
  echo "The tests wrote into the home folder they were given:" >&2
  find "$home" -mindepth 1 >&2
  status=1
fi
exit "$status"
