#!/usr/bin/env bash
# Builds the program in Release and starts it. With no display, starts it on
# a virtual one instead, saves a screenshot of its window and prints its path.
# Builds in build/release, or in the folder given as the only argument.
# Installs only what the way it starts the program needs, and nothing where
# that is there already.
set -euo pipefail
build=$(realpath -m "${1:-$(dirname "$0")/../build/release}")
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages "${build_packages[@]}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build"
program=$build/colour-explorer

if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
    if [[ -z "${DISPLAY:-}" ]]; then
        # Natively, through Qt's Wayland plugin, or not at all.
        need_packages "${wayland_packages[@]}"
    else
        # Natively where Qt's Wayland plugin is there; otherwise through X.
        need_packages "${wayland_packages[@]}" \
            || echo "Showing the window through the X display ($DISPLAY) instead."
    fi
fi
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$program"
fi

echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): showing the window on a virtual X display and saving a screenshot."
need_packages "${display_packages[@]}"
screenshot=$build/colour-explorer.png
# The virtual display is an X server, whatever platform QT_QPA_PLATFORM asks for.
# It must not reset when its last client leaves: the tools that look for the
# window come and go while the program starts, and a connection made during a
# reset is dropped.
QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum \
    --server-args="-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    scripts/screenshot.sh "$program" "$screenshot"
echo "$screenshot"
