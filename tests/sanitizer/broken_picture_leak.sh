#!/usr/bin/env bash
# A picture that fails to decode on a decoding thread must leave no leak behind (SDL keeps the
# error text of a thread it did not make until that thread frees it). Runs the game headless past
# the title with a truncated Splash.png in an --assets folder; the leak checker fails the run if
# anything is left.
#   broken_picture_leak.sh LUMI PACK_DIR
set -euo pipefail
lumi=$1 pack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/assets"
head -c 200 "$pack/Splash.png" >"$work/assets/Splash.png"
printf 'launch\nwait 3\ndump %s/state.json\n' "$work" >"$work/play.txt"
"$lumi" --headless --assets "$work/assets" --script "$work/play.txt" >"$work/out.log" 2>&1 || {
    status=$?
    cat "$work/out.log" >&2
    exit "$status"
}
grep -q 'assets/Splash.png' "$work/state.json" || {
    echo "the truncated picture was not reported broken: the check decoded nothing" >&2
    exit 1
}
echo "no leak after a picture failed to decode"
