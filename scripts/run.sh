#!/usr/bin/env bash
# Installs, builds and runs the program on its embedded default; arguments are passed on.
#
# Everything this script says, the build's progress included, goes to stderr: the program's
# output stays alone on stdout. When installing, configuring or building fails, it shows why
# (the compiler's errors as the compiler wrote them) and exits with status 3, which the program
# itself never uses (it ends with 0, 1, 2, 4, or 128 + a signal's number).
#
# What is done already is skipped, so that a start without changes costs little more than the
# program's own: the package check once its list has not changed since it last passed (a stamp
# in the build folder), the configure once it has passed and the presets have not changed since
# (another stamp; the build itself configures again when a CMakeLists.txt changes).
set -uo pipefail
cd "$(dirname "$0")/.."
readonly buildFailed=3
readonly build=build/dev
readonly depsStamp=$build/.install-deps-passed
readonly configureStamp=$build/.configured

fail() {
  # The next start checks everything again, in case a package went missing.
  rm -f "$depsStamp"
  echo "run.sh: $1" >&2
  exit "$buildFailed"
}

if [ ! -e "$depsStamp" ] || [ scripts/install-deps.sh -nt "$depsStamp" ]; then
  bash scripts/install-deps.sh >&2 || fail "installing the build's packages failed"
  mkdir -p "$build" && touch "$depsStamp"
fi
if [ ! -e "$build/build.ninja" ] || [ ! -e "$configureStamp" ] || [ CMakePresets.json -nt "$configureStamp" ]; then
  configureLog=$(mktemp)
  if ! cmake --preset dev >"$configureLog" 2>&1; then
    cat "$configureLog" >&2
    rm -f "$configureLog"
    fail "configuring the build failed"
  fi
  rm -f "$configureLog"
  touch "$configureStamp"
fi
if [ ! -e "$build/app/vantelo" ]; then
  echo "run.sh: building vantelo for the first time (it takes a few minutes)" >&2
fi
cmake --build --preset dev -j "$(nproc)" --target vantelo >&2 || fail "the build failed; the compiler's messages are above"
exec "./$build/app/vantelo" "$@"
