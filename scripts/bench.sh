#!/usr/bin/env bash
# Installs, builds the optimised benchmark build and runs the engine's benchmarks; arguments go
# to Google Benchmark (for example --benchmark_filter=Tick). Runs the start-up benchmark and the
# remote control's reply time first. Exits 1 when a ratio or time misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target engine_bench startup_bench reply_bench >/dev/null
missed=0
./build/bench/bench/startup_bench || missed=$?
./build/bench/bench/reply_bench || missed=$?
./build/bench/bench/engine_bench "$@"
exit "$missed"
