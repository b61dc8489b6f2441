#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 20), starting from a scratch copy
# of its seed corpus in fuzz/corpus/, so the repository is never written. Exits with status 1 if
# any target finds a crash, a leak, undefined behaviour or a hang; the input that did it is kept
# in build/fuzz/findings/.
#   scripts/fuzz.sh [SECONDS] [NAME...]      NAME: ColorTable, FrameFile, ... (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS] [NAME...]" >&2; exit 2; }
shift $(( $# > 0 ? 1 : 0 ))

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${VANTELO_JOBS:-$(nproc)}"

findings=build/fuzz/findings
mkdir -p "$findings"
# Memory-backed when there is one: the targets hand every input to its reader as a file.
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if (($#)); then names=("$@"); else
  names=()
  for source in fuzz/*Fuzz.cpp; do
    name=${source##*/}
    names+=("${name%Fuzz.cpp}")
  done
fi

# One target per core at a time (VANTELO_JOBS, default nproc): each still fuzzes for SECONDS,
# but on a small machine the whole run takes SECONDS × targets / cores instead of × targets.
jobs=${VANTELO_JOBS:-$(nproc)}
run_target() {
  local name=$1 binary=build/fuzz/fuzz/fuzz_$1 corpus=$scratch/corpus/$1 status=0
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && cp -R "fuzz/corpus/$name/." "$corpus/"
  # TMPDIR keeps the targets' own scratch folders inside ours; a slow input counts as a hang
  # after 25 s. A target's fuzz/<Name>.options holds libFuzzer flags of its own (its bounds of
  # memory and time an input), given after these so that they win.
  local options=()
  [ -f "fuzz/$name.options" ] && read -r -a options <"fuzz/$name.options"
  TMPDIR=$scratch "$binary" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 "${options[@]}" \
    -artifact_prefix="$findings/$name-" "$corpus" >"$scratch/$name.log" 2>&1 || status=$?
  echo "$status" >"$scratch/$name.status"
}
for name in "${names[@]}"; do
  [ -x "build/fuzz/fuzz/fuzz_$name" ] || { echo "fuzz: no target $name" >&2; exit 2; }
done
running=0
for name in "${names[@]}"; do
  if ((running >= jobs)); then wait -n || true; running=$((running - 1)); fi
  run_target "$name" &
  running=$((running + 1))
done
wait

failed=()
for name in "${names[@]}"; do
  log=$scratch/$name.log
  printf 'fuzz_%s: %s s ... ' "$name" "$seconds"
  if [ "$(cat "$scratch/$name.status" 2>/dev/null)" = 0 ]; then
    grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | sed 's/$/ runs, ok/' || echo ok
  else
    echo FAILED
    tail -n 60 "$log" >&2
    failed+=("$name")
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: ${failed[*]} failed; the inputs are in $findings/" >&2
  exit 1
fi
