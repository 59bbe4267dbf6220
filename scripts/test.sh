#!/usr/bin/env bash
# Builds the program and its tests with warnings as errors and runs every
# test: once as built for debugging, once under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer. Then checks that the tests
# wrote nothing into the checkout outside those two build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages "${build_packages[@]}" "${display_packages[@]}" "${packaging_packages[@]}" \
    "${accessibility_packages[@]}" "${test_packages[@]}" "${desktop_packages[@]}"

# What git sees in the checkout besides the build folders of the tests,
# ignored files included. A clone made by another user is still read.
checkout_state() {
    git -c safe.directory="$PWD" status --porcelain --ignored --untracked-files=all \
        -- . ':!build/test' ':!build/sanitize'
}
before=$(checkout_state)

build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
    cmake --build "$dir"
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
}

build_and_test build/test

sanitizers=-fsanitize=address,undefined
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
build_and_test build/sanitize \
    -DCMAKE_CXX_FLAGS="$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"

left=$(comm -13 <(sort <<<"$before") <(checkout_state | sort))
if [[ -n $left ]]; then
    echo "The tests changed the checkout outside build/test and build/sanitize:" >&2
    echo "$left" >&2
    exit 1
fi
