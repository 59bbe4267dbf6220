#!/usr/bin/env bash
# On the display in DISPLAY: starts the program given, waits until its window
# shows the red swatch painted, saves the window as a PNG, and ends the program.
# Fails with the program's status, having said so, if it ends before that.
set -euo pipefail
program=$1 screenshot=$2

"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

ended() {
    local status=0
    wait "$pid" || status=$?
    echo "The program ended with status $status before its window was painted." >&2
    exit "$status"
}

window=
for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || ended
    window=$(xdotool search --onlyvisible --name '^Colour Explorer$' 2>/dev/null | head -n 1) || true
    [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "The program showed no window in 20 s." >&2; exit 1; }
for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || ended
    import -window "$window" "$screenshot"
    # The centre of the red swatch is red once the first frame is painted.
    [[ $(convert "$screenshot" -format '%[hex:p{111,115}]' info:) == FF0000* ]] && exit 0
    sleep 0.05
done
echo "The window was never painted." >&2
exit 1
