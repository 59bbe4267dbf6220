#!/usr/bin/env bash
# Builds the program for 64-bit Windows, with Qt for Windows built from
# Debian's own qt6-base source (scripts/windows-qt.sh, kept in a cache), and
# leaves its installer and its zip in build/windows, printing their paths and
# sizes. Everything comes from Debian 13's packages: on Debian 12 it runs in
# the Debian 13 chroot (scripts/debian13.sh). Its arguments, if any, are
# further CMake options for the program's build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/as-root-on-debian13.sh
need_packages "${windows_packages[@]}"

start=$SECONDS
qt=$(scripts/windows-qt.sh)
build=build/windows
# CMake reads the toolchain file when it first configures the build only.
toolchain=()
[[ -f $build/CMakeCache.txt ]] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
# Qt's tools (moc, rcc, uic) are the Linux ones of the same version, in this
# machine's multiarch folder.
multiarch=$(dpkg-architecture -qDEB_BUILD_MULTIARCH)
cmake -S . -B "$build" -G Ninja "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" "$@" >/dev/null
nice -n 19 cmake --build "$build" --target windows_packages
project=$(sed -n 's/^CMAKE_PROJECT_NAME:STATIC=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for package in "$build/$project-$version-setup.exe" "$build/$project-$version-windows-x64.zip"; do
    echo "$PWD/$package: $(stat -c %s "$package") bytes"
done
echo "Windows build: done in $((SECONDS - start)) s"
