#!/usr/bin/env bash
# On the display in DISPLAY: starts the program given, waits until its window
# shows the red swatch painted, saves the window as a PNG, and ends the program.
set -euo pipefail
program=$1 screenshot=$2

"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Colour Explorer$' | head -n 1)
for _ in $(seq 200); do
    import -window "$window" "$screenshot"
    # The centre of the red swatch is red once the first frame is painted.
    [[ $(convert "$screenshot" -format '%[hex:p{111,115}]' info:) == FF0000* ]] && exit 0
    sleep 0.05
done
echo "The window was never painted." >&2
exit 1
