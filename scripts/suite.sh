#!/usr/bin/env bash
# Builds the program and its tests with warnings as errors and runs every
# test on this machine's Debian release: once as built for debugging, in
# FOLDER/test, and once under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, in FOLDER/sanitize. FOLDER is build unless given. Each part
# runs even when the other fails, and says which release it is from; the
# status says whether both passed.
set -euo pipefail
folder=${1:-build}
cd "$(dirname "$0")/.."
source scripts/packages.sh
release=$(. /etc/os-release && echo "Debian $VERSION_ID ($VERSION_CODENAME)")

start=$SECONDS
need_packages "${build_packages[@]}" "${display_packages[@]}" "${packaging_packages[@]}" \
    "${accessibility_packages[@]}" "${test_packages[@]}" "${desktop_packages[@]}"
results=("$release: packages installed in $((SECONDS - start)) s")

# Runs one part, the one named first, with the CMake options that follow.
part() {
    local name=$1 dir=$folder/$2 start=$SECONDS outcome
    shift 2
    echo "== $release: $name, in $dir"
    if cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null \
        && cmake --build "$dir" \
        && ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"; then
        outcome=passed
    else
        outcome=FAILED
        failed=1
    fi
    results+=("$release: $name $outcome in $((SECONDS - start)) s")
    echo "== ${results[-1]}"
}

failed=0
part "debug build and tests" test

sanitizers=-fsanitize=address,undefined
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
part "sanitizer build and tests" sanitize \
    -DCMAKE_CXX_FLAGS="$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"

printf '%s\n' "${results[@]}"
exit "$failed"
