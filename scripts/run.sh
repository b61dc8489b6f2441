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
#
# The program starts in the caller's folder, so that the paths given to it (`--frames FILE`,
# VANTELO_HOME) mean what they mean there; only the build steps run in the checkout.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 3
readonly root
readonly buildFailed=3
readonly build=$root/build/dev
readonly depsStamp=$build/.install-deps-passed
readonly configureStamp=$build/.configured

fail() {
  # The next start checks everything again, in case a package went missing.
  rm -f "$depsStamp"
  echo "run.sh: $1" >&2
  exit "$buildFailed"
}

if [ ! -e "$depsStamp" ] || [ "$root/scripts/install-deps.sh" -nt "$depsStamp" ]; then
  echo "run.sh: checking the build's Debian packages (scripts/install-deps.sh)" >&2
  bash "$root/scripts/install-deps.sh" >&2 || fail "installing the build's packages failed"
  mkdir -p "$build" && touch "$depsStamp"
fi
if [ ! -e "$build/build.ninja" ] || [ ! -e "$configureStamp" ] || [ "$root/CMakePresets.json" -nt "$configureStamp" ]; then
  echo "run.sh: configuring the build in build/dev" >&2
  configureLog=$(mktemp)
  if ! (cd "$root" && cmake --preset dev) >"$configureLog" 2>&1; then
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
# An up-to-date build says only that it checked the source folders and found nothing to do:
# those two lines are left out, everything else (progress, the compiler's messages) is shown.
(cd "$root" && cmake --build --preset dev -j "$(nproc)" --target vantelo) 2>&1 |
  sed -u -E '/^\[[0-9]+\/[0-9]+\] Re-checking globbed directories\.\.\.$/d; /^ninja: no work to do\.$/d' >&2 ||
  fail "the build failed; the compiler's messages are above"
exec "$build/app/vantelo" "$@"
