#!/usr/bin/env bash
# Runs the command given on an X server and in a D-Bus session of its own,
# out of reach of the caller's desktop and accessibility bus, and ends both
# when the command ends. Its status is the command's.
set -euo pipefail

coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
xvfb=$XVFB_PID
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
read -r -t 30 display <&"${XVFB[0]}"

# The accessibility bus launcher needs a display, and publishes the bus on
# the one it finds: it must be this one.
env -u AT_SPI_BUS_ADDRESS -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$display" \
    dbus-run-session -- "$@"
