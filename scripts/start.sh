#!/usr/bin/env bash
# Builds the program in Release and starts it. With no display, starts it on
# a virtual one instead, saves a screenshot of its window and prints its path.
# Builds in build/release, or in the folder given as the only argument.
set -euo pipefail
build=$(realpath -m "${1:-$(dirname "$0")/../build/release}")
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages "${build_packages[@]}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build"
program=$build/colour-explorer

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    # In a Wayland session the window is native through Qt's Wayland plugin.
    if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
        need_packages "${wayland_packages[@]}"
        # In a GNOME session it may go through Xwayland, where mutter frames it.
        if [[ ":${XDG_CURRENT_DESKTOP:-}:" == *:GNOME:* ]]; then
            need_packages "${gnome_packages[@]}"
        fi
    fi
    exec "$program"
fi

echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): showing the window on a virtual display and saving a screenshot."
need_packages "${display_packages[@]}"
screenshot=$build/colour-explorer.png
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
    scripts/screenshot.sh "$program" "$screenshot"
echo "$screenshot"
