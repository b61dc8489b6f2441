#!/usr/bin/env bash
# Measures what opening and closing a screen again and again costs in memory: for each screen the
# program presents, one run whose commands file opens and closes it once, shows the screen, then
# opens and closes it PAIRS times more and shows the screen again (one run for all the screens,
# the first shown after the program has run for 10 s). The resident set size (VmRSS)
# is read when each `show` is printed, while the `wait` after it holds the program still; the
# line gives both and their difference.
#
# A first run prepares a data folder as a person leaves it: the terms accepted, the walkthrough
# seen, the developer setting on (seven taps on the calibration screen's heading) and the diffuser
# accessory chosen. The guides' site is a loopback port nobody listens
# on, so a guide ends offline at once and the figure is the screens' own.
# Usage: scripts/memory.sh [PROGRAM] [PAIRS] [SCREENS]
# (default: the optimised build, 10 000 pairs, every screen; SCREENS: an extended regular
# expression that the names of the screens to measure match, as `developer|guide`).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bench/app/vantelo}
pairs=${2:-10000}
only=${3:-.}
if [[ ! -x $program ]]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench -j "$(nproc)" --target vantelo >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTELO_HOME=$work/home VANTELO_SITE_MAKER_ROOT=http://127.0.0.1:9

printf '%s\n' 'tap acceptAndContinueButton' 'wait 1' 'tap onboardingActionButton' 'wait 2' 'swipe left' 'wait 1' \
    'tap lightSourceMenuButton' 'wait 1' 'swipe left lightSourceCollectionView' 'wait 2' 'tap lightSourceMenuButton' \
    'wait 1' 'tap onboardingActionButton' 'wait 1' 'tap settingsButton' 'tap Calibrate' 'wait 1' 'tap gotItButton' \
    'wait 1' 'tap calibrationReferenceLabel 7' 'wait 1' 'tap dismissButton' 'wait 1' 'tap diffuserTypeLabel' 'wait 1' \
    'tap seldrakeDiffuserButton' 'wait 1' 'tap closeButton' 'wait 1' quit |
    "$program" --device "iPhone 14" >/dev/null 2>"$work/setup.err" || { cat "$work/setup.err" >&2; exit 1; }
# The next start greets with the hint on the hold button.
printf '%s\n' 'wait 1' 'hold holdButton 1' 'wait 1' quit | "$program" --device "iPhone 14" >/dev/null 2>&1

# name|taps that open it|taps that close it (";" between taps)
screens=(
    "settings|tap settingsButton|tap closeButton"
    "guides|tap infoButton|tap closeButton"
    "developer screen|tap developerButton|tap dismissButton"
    "a setting's guide|tap settingsButton;tap advancedReadingsGuideButton|tap closeButton;tap closeButton"
    "calibration information|tap settingsButton;tap Calibrate|tap closeButton;tap closeButton"
    "calibration|tap settingsButton;tap Calibrate;tap gotItButton;tap meterCalibrationWorkflowView|tap dismissButton;tap dismissButton;tap closeButton"
    "language picker|tap settingsButton;tap Language|tap closeButton;tap closeButton"
    "diffuser selection|tap settingsButton;tap diffuserTypeLabel|tap closeButton;tap closeButton"
    "diffuser guide|tap settingsButton;tap diffuserTypeLabel;tap learnMoreButton|tap closeButton;tap closeButton;tap closeButton"
    "accessory placement|tap settingsButton;tap Placing the diffuser accessory|tap closeButton;tap closeButton"
    "crosshairs, asked first|tap settingsButton;tap Placing the diffuser accessory;tap secondaryButton;tap Adjust crosshairs|tap doneButton;tap closeButton;tap closeButton"
)

chosen=()
for entry in "${screens[@]}"; do
    if grep -Eq -- "$only" <<<"${entry%%|*}"; then chosen+=("$entry"); fi
done
screens=("${chosen[@]}")

rss() { awk '/^VmRSS/ {print $2}' /proc/"$1"/status; }

# One run for them all, one screen after the other: a start that showed a notice or an offer
# would need taps of its own. The program's own memory grows by about 2 MB in its first seconds
# of measuring whatever it is shown (the camera's and the engine's buffers, the queues' threads),
# so the start is taken after 10 s.
{
    echo 'wait 10'
    for entry in "${screens[@]}"; do
        IFS='|' read -r name open close <<<"$entry"
        IFS=';' read -r -a opening <<<"$open"
        IFS=';' read -r -a closing <<<"$close"
        printf '%s\n' "${opening[@]}" "${closing[@]}" show 'wait 2'
        for ((i = 0; i < pairs; ++i)); do printf '%s\n' "${opening[@]}" "${closing[@]}"; done
        printf '%s\n' show 'wait 2'
    done
    echo quit
} >"$work/commands.txt"
coproc RUN { exec "$program" --device "iPhone 14" <"$work/commands.txt" 2>"$work/run.err"; }
pid=$RUN_PID
figures=()
times=()
while IFS= read -r line <&"${RUN[0]}"; do
    if [[ $line == *'after "show"'* ]]; then
        figures+=("$(rss "$pid")")
        times+=("$(date +%s.%N)")
    fi
done
wait "$pid" || { echo "the program ended with status $?" >&2; cat "$work/run.err" >&2; exit 1; }

printf '%-24s %12s %12s %10s %8s\n' screen "start (kB)" "after (kB)" "grown (kB)" seconds
for index in "${!screens[@]}"; do
    IFS='|' read -r name _ <<<"${screens[$index]}"
    before=${figures[$((2 * index))]}
    after=${figures[$((2 * index + 1))]}
    seconds=$(echo "${times[$((2 * index + 1))]} - ${times[$((2 * index))]} - 2" | bc)
    printf '%-24s %12s %12s %10s %8.1f\n' "$name" "$before" "$after" $((after - before)) "$seconds"
done
printf '%-24s %12s %12s %10s\n' "all of them" "${figures[0]}" "${figures[-1]}" $((figures[-1] - figures[0]))
