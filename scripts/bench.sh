#!/usr/bin/env bash
# Builds the program and its benchmarks in Release and prints, as medians with
# their range, its start-up, memory and drag costs next to the toolkit's floor,
# and whether each target is met. A benchmark to read, not a test: CI does not
# run it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

need_packages "${build_packages[@]}" "${display_packages[@]}" "${bench_packages[@]}"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCOLOUR_EXPLORER_BENCH=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/bench >/dev/null
# The pages of a freshly written file that a program maps (the program itself
# when just linked, fontconfig's caches after fonts were installed) count as
# private and dirty until the page cache has written them back, which would
# inflate its private memory.
sync
bench=build/bench/bench
callgrind=build/bench/callgrind

XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
on_xvfb() {
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" "$@"
}

on_xvfb "$bench/startup" 21 build/bench/colour-explorer "$bench/floorwindow" "$bench/textwindow"
echo
QT_QPA_PLATFORM=offscreen "$bench/dragcost" time 5 10000
on_xvfb "$bench/dragcost" time 5 10000
echo

events=1000
rm -rf "$callgrind" && mkdir -p "$callgrind"
QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --collect-atstart=no \
    --callgrind-out-file="$callgrind/callgrind.out.%p" "$bench/dragcost" instructions "$events" 2>/dev/null
echo "Scroll event of a drag, offscreen: instructions per event over $events events (callgrind)"
for dump in "$callgrind"/callgrind.out.*.*; do
    name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
    echo "$name $(sed -n 's/^totals: //p' "$dump") $dump"
done | sort | awk -v events="$events" '
    { name[$1] = $1; per[$1] = $2 / events; file[$1] = $3 }
    END {
        met = 1
        split("floor bar rgb cmyk", order)
        for (i = 1; i <= 4; ++i) {
            n = order[i]
            ratio = n == "floor" ? "" : sprintf("  ratio %.2fx", per[n] / per["floor"])
            if ((n == "rgb" || n == "cmyk") && per[n] > 2 * per["floor"]) met = 0
            printf "  %-6s %12.0f%s   (%s)\n", n, per[n], ratio, file[n]
        }
        printf "target %-56s %s\n", "Scroll event <= 2x the floor (lone QScrollBar), instructions", met ? "met" : "NOT met"
    }'
echo
QT_QPA_PLATFORM=offscreen "$bench/dragcost" growth 100000
