#!/usr/bin/env bash
# Measures the program's steady CPU use: runs it on the demonstration for 26 s and adds up the
# CPU time of all its threads (/proc/PID/task/*/schedstat, in nanoseconds) from 5 s after the
# start to 25 s. For comparison it measures, at the same time and the same way, a bare loop that
# only wakes at the program's due times (30 frames, 25 ticks and one line a second): what waking
# up alone costs on this machine. Usage: scripts/cpu.sh [PROGRAM] (default: the optimised build).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bench/app/vantelo}
if [[ ! -x $program ]]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench -j "$(nproc)" --target vantelo >/dev/null
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

cpu_ns() {
    local total=0 a
    for f in /proc/"$1"/task/*/schedstat; do
        read -r a _ < "$f" 2>/dev/null && total=$((total + a))
    done
    echo "$total"
}

VANTELO_HOME=$home "$program" --seconds 26 >/dev/null 2>&1 &
program_pid=$!
python3 - <<'EOF' &
import time
start = time.monotonic()
due = sorted({round(k / 30, 9) for k in range(1, 30 * 27)} | {round(k / 25, 9) for k in range(1, 25 * 27)} |
             {k + 0.02 for k in range(27)})
for t in due:
    delay = start + t - time.monotonic()
    if delay > 0:
        time.sleep(delay)
EOF
floor_pid=$!

sleep 5
p0=$(cpu_ns "$program_pid"); f0=$(cpu_ns "$floor_pid"); w0=$(date +%s%N)
sleep 20
p1=$(cpu_ns "$program_pid"); f1=$(cpu_ns "$floor_pid"); w1=$(date +%s%N)
wait "$program_pid" "$floor_pid"
awk -v p=$((p1 - p0)) -v f=$((f1 - f0)) -v w=$((w1 - w0)) 'BEGIN {
    printf "program:   %.2f %% of one core (%.0f ms of CPU in %.1f s)\n", 100 * p / w, p / 1e6, w / 1e9
    printf "bare loop: %.2f %% of one core, waking at the same times\n", 100 * f / w
}'
