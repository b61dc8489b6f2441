#!/usr/bin/env bash
# Measures the program's steady CPU use: runs it on the demonstration and adds up the
# CPU time of all its threads (/proc/PID/task/*/schedstat, in nanoseconds) from 5 s after the
# start to 25 s (then ends it), and counts how often it went to sleep (voluntary context switches). For
# comparison it measures, at the same time and the same way, two bare loops in C that only wake
# at the program's due times, one absolute-time sleep per wake-up: what waking up alone costs on
# this machine. One wakes for 30 frames, 25 ticks and one line a second with the program's 10 ms
# leeway (the run loop's rule: the last one due within 10 ms of the first), the other for the
# ticks and lines alone, without leeway (26 a second).
# Usage: scripts/cpu.sh [PROGRAM] [RUNS] (default: the optimised build, 1 run).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bench/app/vantelo}
runs=${2:-1}
if [[ ! -x $program ]]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench -j "$(nproc)" --target vantelo >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/bare.c" <<'C'
#include <stdint.h>
#include <stdlib.h>
#include <time.h>

/* Whole nanoseconds, as the program's run loop keeps them (k / rate rounded). */
static int64_t at_rate(int64_t k, int64_t rate) { return (k * 1000000000LL + rate / 2) / rate; }

static int64_t next_after(int64_t after, int64_t rate, int64_t phase) {
    int64_t k = after <= phase ? 0 : (after - phase) * rate / 1000000000LL;
    while (phase + at_rate(k, rate) <= after) ++k;
    return phase + at_rate(k, rate);
}

static int64_t frame_rate, leeway;

/* The earliest of the next frame (k/frame_rate s), tick (k/25 s + 7 ms, as the engine's timer
   starts apart from the camera) and line (k s + 20 ms) after `after`. */
static int64_t next_event(int64_t after) {
    int64_t frame = frame_rate ? next_after(after, frame_rate, 0) : INT64_MAX;
    int64_t tick = next_after(after, 25, 7000000), line = next_after(after, 1, 20000000);
    int64_t due = frame < tick ? frame : tick;
    return line < due ? line : due;
}

/* As the program's run loop: the last event due within the leeway of the next one. */
static int64_t next_wake(int64_t after) {
    int64_t first = next_event(after), wake = first, next;
    while ((next = next_event(wake)) <= first + leeway) wake = next;
    return wake;
}

int main(int argc, char** argv) {
    int64_t seconds = argc > 1 ? atoll(argv[1]) : 26;
    frame_rate = argc > 2 ? atoll(argv[2]) : 30;
    leeway = (argc > 3 ? atoll(argv[3]) : 0) * 1000000LL;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int64_t origin = start.tv_sec * 1000000000LL + start.tv_nsec;
    for (int64_t due = next_wake(0); due < seconds * 1000000000LL; due = next_wake(due)) {
        int64_t at = origin + due;
        struct timespec t = {at / 1000000000, at % 1000000000};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) != 0) {
        }
    }
    return 0;
}
C
cc -O2 -o "$work/bare" "$work/bare.c"

# Voluntary context switches of all the program's threads: how often it went to sleep.
wakes() {
    local total=0 n
    for f in /proc/"$1"/task/*/status; do
        n=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$f" 2>/dev/null) && total=$((total + ${n:-0}))
    done
    echo "$total"
}

cpu_ns() {
    local total=0 a
    for f in /proc/"$1"/task/*/schedstat; do
        read -r a _ < "$f" 2>/dev/null && total=$((total + a))
    done
    echo "$total"
}

for ((run = 1; run <= runs; ++run)); do
    mkdir -p "$work/home$run"
    # Past the terms and the walkthrough, so that the program measures from its start.
    cat > "$work/home$run/settings.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>hasAcceptedTerms</key>
	<true/>
	<key>hasViewedWalkthrough</key>
	<true/>
</dict>
</plist>
PLIST
    VANTELO_HOME=$work/home$run "$program" --seconds 60 >/dev/null 2>&1 &
    program_pid=$!
    "$work/bare" 60 30 10 &
    bare_pid=$!
    "$work/bare" 60 0 &
    ticks_pid=$!

    sleep 5
    p0=$(cpu_ns "$program_pid"); b0=$(cpu_ns "$bare_pid"); t0=$(cpu_ns "$ticks_pid"); s0=$(wakes "$program_pid"); z0=$(wakes "$bare_pid"); w0=$(date +%s%N)
    sleep 20
    p1=$(cpu_ns "$program_pid"); b1=$(cpu_ns "$bare_pid"); t1=$(cpu_ns "$ticks_pid"); s1=$(wakes "$program_pid"); z1=$(wakes "$bare_pid"); w1=$(date +%s%N)
    # All three outlive the second reading however late a loaded machine takes it, and end here.
    kill "$program_pid" "$bare_pid" "$ticks_pid" 2>/dev/null
    wait "$program_pid" "$bare_pid" "$ticks_pid" 2>/dev/null || true
    awk -v p=$((p1 - p0)) -v b=$((b1 - b0)) -v t=$((t1 - t0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) -v z=$((z1 - z0)) \
        -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
        printf "program %.2f %% (%.0f wake-ups/s); bare loop %.2f %% (frames, ticks, lines: %.0f wake-ups/s), %.2f %% (ticks, lines: 26/s)",
               100 * p / w, s * 1e9 / w, 100 * b / w, z * 1e9 / w, 100 * t / w
        printf " of one core over %.1f s; load %s\n", w / 1e9, load
    }'
done
