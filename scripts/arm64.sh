#!/usr/bin/env bash
# Builds the program for arm64 Debian on this machine, with Debian's cross
# compilers for arm64 and its arm64 Qt, which multiarch installs beside the
# machine's own (cmake/aarch64-linux-gnu.cmake), in build/arm64, and makes
# its .deb there, printing its path and size. Its arguments, if any, are
# further CMake options for the build (Release, without the tests, unless
# they say otherwise).
# Everything comes from Debian 13's packages: on Debian 12 it runs in the
# Debian 13 chroot (scripts/debian13.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/as-root-on-debian13.sh
need_arm64_packages "${arm64_packages[@]}"

start=$SECONDS
build=build/arm64
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
nice -n 19 cmake --build "$build"
# cpack gives the members of the .deb itself the modes that the umask leaves
# the files it writes; dpkg-buildpackage sets this umask for the same reason.
rm -rf "$build/deb"
(umask 022 && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/deb" >/dev/null)
for package in "$build"/deb/*.deb; do
    echo "$PWD/$package: $(stat -c %s "$package") bytes"
done
echo "arm64 build: done in $((SECONDS - start)) s"
