#!/usr/bin/env bash
# Builds Mirell (release) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
preset="${MIRELL_PRESET:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset" -j"$(nproc)" "$@"
