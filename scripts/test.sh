#!/usr/bin/env bash
# Installs, configures the checked build (sanitizers, warnings as errors), builds, runs every test,
# then runs every fuzz target for a short bounded time (scripts/fuzz.sh, 20 s each by default;
# VANTELO_FUZZ_SECONDS changes it, 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)"
ctest --preset ci -j "$(nproc)"
seconds=${VANTELO_FUZZ_SECONDS:-20}
if [ "$seconds" != 0 ]; then
  bash scripts/fuzz.sh "$seconds"
fi
