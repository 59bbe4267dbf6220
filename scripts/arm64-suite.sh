#!/usr/bin/env bash
# Builds the program and its tests for arm64 as scripts/arm64.sh does (with
# cmake/aarch64-linux-gnu.cmake), for debugging with warnings as errors, in
# build/arm64, and runs under qemu-user the tests that show it works there as
# on this machine: the widget tests (the random session against the oracle
# among them), the program without a display and with the desktop's answers
# on a session bus, its window on an Xvfb (its pixels, keys, clicks and
# closing) and what a screen reader finds in it. The desktops' tests, Orca's,
# the start command's and the package's run where the program runs natively.
# Everything comes from Debian 13's packages: on Debian 12 it runs in the
# chroot of scripts/debian13.sh. Each part says how long it took; the status
# says whether both passed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/as-root-on-debian13.sh
start=$SECONDS
need_arm64_packages "${arm64_packages[@]}" "${arm64_test_packages[@]}"
parts_of=arm64
source scripts/parts.sh
results+=("arm64: packages installed in $((SECONDS - start)) s")

tests=(tst_scrollbar tst_label tst_swatch tst_captions tst_form1 tst_cmykpanel tst_failures
    tst_randomsession tst_keyboard tst_accessibility tst_memory tst_nodisplay tst_desktopbus
    tst_window tst_swatchcolours tst_hidpi tst_screenshot)

# The kernel starts programs built for arm64 under qemu-user through a
# binfmt_misc handler. Its handlers are the machine's, not the chroot's: the
# run adds one of its own, with the F flag (the kernel opens qemu now, and
# starts it from any root), and takes it away when it ends.
binfmt=/proc/sys/fs/binfmt_misc
handler=colour-explorer-aarch64-$SRANDOM
emulated_tests() {
    mountpoint -q "$binfmt" || mount -t binfmt_misc binfmt_misc "$binfmt" || return 1
    local magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
    local mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":$handler:M::$magic:$mask:$(command -v qemu-aarch64):F" >"$binfmt/register" || return 1
    trap 'echo -1 >"$binfmt/$handler"' EXIT
    local names
    names=$(IFS='|' && echo "${tests[*]}")
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R "^($names|tst_screenreader)\$"
}

build=build/arm64
build_tests() {
    cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null \
        && nice -n 19 cmake --build "$build" --target colour-explorer "${tests[@]}"
}

part "build" build_tests
if ((failed == 0)); then
    part "tests under qemu-user" emulated_tests
fi
printf '%s\n' "${results[@]}"
exit "$failed"
