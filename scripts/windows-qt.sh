#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source, with only
# what the program and its tests need (Core, Gui, Widgets, Test, the windows
# platform plugin and styles), and prints the folder it is installed in.
# Runs on Debian 13, as root. The build is kept in
# /var/cache/colour-explorer/windows-qt, under a key made of the source's
# version (which names Debian's patches too), the configure options (with
# this machine's architecture, whose Linux Qt the build refers to), the
# toolchain file, the patches in packaging/windows/qt-patches and the
# compiler's version; a later run with the same key reuses it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages "${windows_qt_packages[@]}" >&2

# Qt's tools (moc, rcc, uic, syncqt) run here, so they come from Debian's
# Linux Qt of the very same source version: this machine's own (beside which
# scripts/arm64.sh installs arm64's), in its multiarch folder (which the
# options, and so the key, name).
version=$(dpkg-query -W -f='${source:Version}' "qt6-base-dev:$(dpkg-architecture -qDEB_BUILD_ARCH)")
multiarch=$(dpkg-architecture -qDEB_BUILD_MULTIARCH)
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake

# Debian's source lacks src/3rdparty/wintab, which tablet events need. Qt's
# own copies of the libraries it bundles are used, never the Linux ones. A
# unity build compiles Qt's sources in batches, in much less processor time.
options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_UNITY_BUILD=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_GENERATE_SBOM=OFF
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake"
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_freetype=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_direct2d=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF
)
compiler="mingw-w64 g++ $(x86_64-w64-mingw32-g++-posix -dumpfullversion)\
 ($(dpkg-query -W -f='${Package} ${Version} ' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev))"
# Changes to Debian's source for Windows, each with its reason: what the
# build needs, and what the program's start-up gains.
patches=("$PWD"/packaging/windows/qt-patches/*.patch)
# Qt's messages name its source files (__FILE__) by their paths, which hold
# the key (and so the machine's architecture): as in Debian's own builds, the
# source's folder is left out of them, so that Qt's libraries are the same
# bytes under any key.
path_free='-ffile-prefix-map=SOURCE=.'
key=$(printf '%s\n' "qt6-base $version" "${options[@]}" "$path_free" "$compiler" \
    "$(sha256sum "$toolchain" "${patches[@]}" | cut -d ' ' -f 1)" | sha256sum | cut -c 1-16)
cache=/var/cache/colour-explorer/windows-qt
prefix=$cache/$key/qt
if [[ -e $cache/$key/complete ]]; then
    echo "Qt $version for Windows: reused from $prefix" >&2
    echo "$prefix"
    exit 0
fi

echo "Building Qt $version for Windows in $cache/$key (key of: qt6-base $version, its options," \
    "the toolchain file, $compiler)" >&2
rm -rf "${cache:?}/$key"
mkdir -p "$cache/$key/source"
cd "$cache/$key/source"

# The source from the mirror that apt already uses, through a list and
# indexes of its own that apt reads for this download only.
apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Identifier: Packages' | awk '{ print "deb-src " $0 }' | sort -u >"$cache/$key/sources.list"
mkdir -p "$cache/$key/lists/partial" "$cache/$key/sources.list.d"
source_apt=(-o Dir::Etc::SourceList="$cache/$key/sources.list"
    -o Dir::Etc::SourceParts="$cache/$key/sources.list.d" -o Dir::State::Lists="$cache/$key/lists")
apt-get "${source_apt[@]}" -q update >/dev/null
apt-get "${source_apt[@]}" -q source --download-only "qt6-base=$version" >/dev/null
dpkg-source -x qt6-base_*.dsc qtbase >/dev/null
# What Qt's build packs into its libraries (its resources, its MIME
# database) carries the time it was packed, or SOURCE_DATE_EPOCH: the date
# of the source's latest changelog entry, as Debian's own build of qt6-base
# has it, whatever the caller's environment holds.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l qtbase/debian/changelog -STimestamp)
export SOURCE_DATE_EPOCH
for patch in "${patches[@]}"; do
    patch -d qtbase -p1 --quiet <"$patch"
done

path_free=${path_free/SOURCE/$PWD}
nice -n 19 cmake -S qtbase -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" -DCMAKE_C_FLAGS="$path_free" \
    -DCMAKE_CXX_FLAGS="$path_free" >"$cache/$key/configure.log" \
    || { echo "Qt's configure failed; see $cache/$key/configure.log" >&2; exit 1; }
TIMEFORMAT='Qt for Windows: built in %0R s (%0U s user and %0S s system CPU time)'
{ time nice -n 19 cmake --build build >"$cache/$key/build.log" \
    || { echo "Qt's build failed; see $cache/$key/build.log" >&2; exit 1; }; } 2>"$cache/$key/time"
cat "$cache/$key/time" >&2
cmake --install build >/dev/null
cd "$cache/$key"
rm -rf source lists sources.list sources.list.d
touch complete
echo "$prefix"
