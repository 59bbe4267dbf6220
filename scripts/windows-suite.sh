#!/usr/bin/env bash
# Builds the program for Windows with its tests (scripts/windows.sh, which
# also makes the installer and the zip in build/windows) and runs them under
# Wine: the widget tests built for Windows, on an X server of their own in
# the build's Wine prefix; then the whole-program tests on the zip's program
# and the installer, built for this machine in build/windows/wine-tests, each
# with its own X servers and Wine prefix. Everything comes from Debian 13's
# packages: on Debian 12 it runs in the chroot of scripts/debian13.sh. Where
# Wine cannot run x86-64 Windows programs (on arm64), it builds only, and
# says so. Each part says how long it took; the status says whether all
# passed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/as-root-on-debian13.sh
start=$SECONDS
need_packages "${windows_packages[@]}" "${windows_test_packages[@]}"
parts_of=Windows
source scripts/parts.sh
results+=("Windows: packages installed in $((SECONDS - start)) s")
build=build/windows

# The widget tests need a display for Wine. The X server, and every Wine
# process started in the build's prefix, end with them.
widget_tests() {
    cmake --build "$build" || return 1
    local xvfb display status=0
    coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null; }
    xvfb=$XVFB_PID
    read -r -t 30 display <&"${XVFB[0]}"
    DISPLAY=":$display" ctest --test-dir "$build" --output-on-failure || status=$?
    WINEPREFIX=$PWD/$build/wine wineserver --kill 2>/dev/null || true
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    return "$status"
}

whole_program_tests() {
    local dir=$build/wine-tests
    cmake -S tests/wine -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DWINDOWS_BUILD="$PWD/$build" >/dev/null \
        && cmake --build "$dir" \
        && ctest --test-dir "$dir" --output-on-failure
}

part "build, installer and zip" scripts/windows.sh -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# Wine runs programs built for x86-64 Windows where it has that Windows'
# own libraries: Debian's Wine for arm64 has those of arm64 Windows only.
if [[ ! -e /usr/lib/$(dpkg-architecture -qDEB_BUILD_MULTIARCH)/wine/x86_64-windows/kernel32.dll ]]; then
    results+=("Windows: tests under Wine skipped: this machine's Wine runs no x86-64 Windows programs")
    echo "== ${results[-1]}"
elif ((failed == 0)); then
    part "widget tests under Wine" widget_tests
    part "whole-program tests under Wine" whole_program_tests
fi
printf '%s\n' "${results[@]}"
exit "$failed"
