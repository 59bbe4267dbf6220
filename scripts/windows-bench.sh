#!/usr/bin/env bash
# Builds the program for Windows (scripts/windows.sh) with the text window
# built the same way, and prints, as medians with their range, their start-up
# under Wine side by side, and the sizes of the installer and the zip. A
# benchmark to read, not a test: CI does not run it. Everything comes from
# Debian 13's packages: on Debian 12 it runs in the chroot of
# scripts/debian13.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/as-root-on-debian13.sh
need_packages "${windows_packages[@]}" "${wine_packages[@]}" "${build_packages[@]}" \
    "${display_packages[@]}" "${bench_packages[@]}"

build=build/windows
scripts/windows.sh -DCOLOUR_EXPLORER_BENCH=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
nice -n 19 cmake --build "$build" --target textwindow >/dev/null
# The X client that times the start-up, built for this machine.
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCOLOUR_EXPLORER_BENCH=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
nice -n 19 cmake --build build/bench --target startup >/dev/null
project=$(sed -n 's/^CMAKE_PROJECT_NAME:STATIC=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/$project-$version-setup.exe
zip=$build/$project-$version-windows-x64.zip

# Wine as cmake/wine.cmake has it, in the build's prefix, whose every
# process ends with the benchmark.
while IFS= read -r setting; do
    export "${setting?}"
done <"$build/wine-environment"
stage=$(mktemp -d)
trap 'wineserver --kill 2>/dev/null || true; rm -rf "$stage"' EXIT
# The text window runs from the zip's folder beside the program, stripped as
# the program is, so that both load the very same libraries and plugins.
(cd "$stage" && cmake -E tar xf "$OLDPWD/$zip")
folder=$stage/$project-$version-windows-x64
cp "$build/textwindow.exe" "$folder/"
"$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")" --strip-unneeded \
    "$folder/textwindow.exe"
# Wine's first start in a prefix installs Windows into it, which is not
# what a start of the program costs. Without an X display, Wine tries its
# Wayland driver, which wants a runtime folder.
mkdir -m 700 "$stage/runtime"
env -u DISPLAY XDG_RUNTIME_DIR="$stage/runtime" wineboot --init
wineserver --wait

xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
    build/bench/bench/startup wine 11 "$folder/$project.exe" "$folder/textwindow.exe"
echo
echo "Packages for Windows"
for package in "$setup" "$zip"; do
    stat -c '%n %s' "$package"
done | awk '{ n = split($1, path, "/"); printf "  %-40s %9d bytes  %5.1f MiB\n", path[n], $2, $2 / 1048576 }'
