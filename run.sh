#!/usr/bin/env bash
# Builds Mirell (release) and starts it with the given pictures.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -x build/release/app/mirell ]; then
  exec build/release/app/mirell "$@"
fi
for f in "$@"; do build/release/cli/mirell-cli info "$f"; done
