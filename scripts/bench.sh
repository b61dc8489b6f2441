#!/usr/bin/env bash
# Installs, builds the optimised benchmark build and runs the engine's benchmarks; arguments go
# to Google Benchmark (for example --benchmark_filter=Tick). Runs the start-up benchmark first.
# Exits 1 when a ratio misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target engine_bench startup_bench >/dev/null
startup=0
./build/bench/bench/startup_bench || startup=$?
./build/bench/bench/engine_bench "$@"
exit "$startup"
