#!/usr/bin/env bash
# Runs the command given on an X server, in a D-Bus session and with a home of
# its own, out of reach of the caller's desktop, accessibility bus and files,
# and ends them all when the command ends. Its status is the command's.
set -euo pipefail

# Whatever the session starts, the command or the services the bus starts
# for it (the accessibility bus, dconf), keeps its files here.
home=$(mktemp -d)
xvfb=
end_session() {
    if [[ -n $xvfb ]]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$home" || true
}
trap end_session EXIT
mkdir -m 700 "$home/runtime"

coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
xvfb=$XVFB_PID
read -r -t 30 display <&"${XVFB[0]}"

# The accessibility bus launcher needs a display, and publishes the bus on
# the one it finds: it must be this one.
env -u AT_SPI_BUS_ADDRESS -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$display" \
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" \
    dbus-run-session -- "$@"
