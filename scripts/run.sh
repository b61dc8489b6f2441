#!/usr/bin/env bash
# Installs, builds and runs the program on its embedded default; arguments are passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target vantelo >/dev/null
exec ./build/dev/app/vantelo "$@"
