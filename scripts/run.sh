#!/usr/bin/env bash
# Installs, builds and runs the program on its embedded default; arguments are passed on.
#
# Everything this script says, the build's progress included, goes to stderr: the program's
# output stays alone on stdout. When installing, configuring or building fails, it shows why
# (the compiler's errors as the compiler wrote them) and exits with status 3, which the program
# itself never uses (it ends with 0, 1, 2, or 128 + a signal's number).
set -uo pipefail
cd "$(dirname "$0")/.."
readonly buildFailed=3

fail() {
  echo "run.sh: $1" >&2
  exit "$buildFailed"
}

bash scripts/install-deps.sh >&2 || fail "installing the build's packages failed"
configureLog=$(mktemp)
if ! cmake --preset dev >"$configureLog" 2>&1; then
  cat "$configureLog" >&2
  rm -f "$configureLog"
  fail "configuring the build failed"
fi
rm -f "$configureLog"
echo "run.sh: building vantelo (the first build takes a few minutes)" >&2
cmake --build --preset dev -j "$(nproc)" --target vantelo >&2 || fail "the build failed; the compiler's messages are above"
exec ./build/dev/app/vantelo "$@"
