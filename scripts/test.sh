#!/usr/bin/env bash
# Installs, configures the checked build (sanitizers, warnings as errors), builds, runs every test
# while the fuzz tree builds, then runs every fuzz target for a short bounded time
# (scripts/fuzz.sh, 10 s each by default; VANTELO_FUZZ_SECONDS changes it, 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."
# One checked build and the fuzz tree take about 0.2 GB of compressed cache; ccache's own bound of
# 5 GB would let a machine that keeps its cache between runs pile up old entries on a small disk.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-2G}
# A full disk fails a build with errors far from their cause, so the log starts with the space left.
echo "test.sh: $(df -h --output=avail . | tail -1 | tr -d ' ') free on the build's disk"
bash scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)"
seconds=${VANTELO_FUZZ_SECONDS:-10}
fuzz_build=""
if [ "$seconds" != 0 ]; then
  # The fuzz tree builds while the tests run, at the lowest priority: it takes the CPU the tests
  # leave idle while they wait on the program, child processes and loopback servers, and yields
  # it whenever a test wants it. scripts/fuzz.sh then finds it built.
  mkdir -p build
  (nice -n 19 cmake --preset fuzz >/dev/null && nice -n 19 cmake --build --preset fuzz -j "$(nproc)") \
    >build/fuzz-build.log 2>&1 &
  fuzz_build=$!
fi
tests=0
# One test more than there are cores: the journey and the README's examples run the program in
# real time and mostly wait, and would otherwise hold a core's place for a minute and more.
ctest --preset ci -j "$(($(nproc) + 1))" || tests=$?
built=0
if [ -n "$fuzz_build" ]; then wait "$fuzz_build" || built=$?; fi
((tests == 0)) || exit "$tests"
if ((built != 0)); then
  cat build/fuzz-build.log >&2
  echo "test.sh: the fuzz tree did not build" >&2
  exit 1
fi
if [ "$seconds" != 0 ]; then
  bash scripts/fuzz.sh "$seconds"
fi
