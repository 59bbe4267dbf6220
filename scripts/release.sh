#!/usr/bin/env bash
# Makes a release in build/dist, or in the folder given as the only
# argument: the source tarball (of the checkout's tracked files; run in a
# folder unpacked from a release's tarball, of its files), the .deb for this
# machine's architecture and release, the arm64 .deb for Debian 13
# (scripts/arm64.sh), the Windows installer and zip, and SHA256SUMS of
# them, printing each with its size. Everything but the tarball is built from
# the tarball alone, unpacked in the folder's work/, as anyone who downloads
# it builds it; that build goes once the artefacts are made. Every file
# carries the date of the changelog's latest entry, or SOURCE_DATE_EPOCH
# where that is set, so that the same source gives the same bytes, wherever,
# whenever and by whomever it is made. The Windows and arm64 parts need root
# (scripts/windows.sh, scripts/arm64.sh).
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "$0")/../build/dist}")
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages "${build_packages[@]}" "${packaging_packages[@]}" xz-utils

project=$(sed -n 's/^project(\([^ ]*\) VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
version=$(sed -n 's/^project(\([^ ]*\) VERSION \([^ ]*\) .*/\2/p' CMakeLists.txt)
name=$project-$version
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog -STimestamp)}
echo "Release $version, dated $(date -u -d "@$SOURCE_DATE_EPOCH")"
if [[ -e .git ]]; then
    need_packages git
    git=(git -c safe.directory="$PWD")
    echo "Of commit $("${git[@]}" rev-parse HEAD)"
    if ! "${git[@]}" diff --quiet HEAD --; then
        echo "Tracked files differ from that commit: the release is of them as they are now."
    fi
    files() { "${git[@]}" ls-files -z; }
else
    echo "Of the files in $PWD, but build/"
    files() { find . -path ./build -prune -o ! -type d -printf '%P\0'; }
fi

rm -rf "$out"
mkdir -p "$out/work"
# In the tarball, what the file system holds beside the files' contents and
# names is set: the names in one order, one time, one owner, and modes
# without the umask's. xz is told its thread count, which changes how it
# splits its output.
files | LC_ALL=C sort --zero-terminated \
    | tar --create --null --verbatim-files-from --files-from=- --format=gnu \
        --transform="s,^,$name/," --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
        --numeric-owner --mode=u+rw,go-w,a+rX \
    | xz -9 --threads=1 >"$out/$name.tar.xz"

tar -xf "$out/$name.tar.xz" -C "$out/work"
source=$out/work/$name
cmake -S "$source" -B "$out/work/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$out/work/linux"
# cpack gives the members of the .deb itself the modes that the umask leaves
# the files it writes; dpkg-buildpackage sets this umask for the same reason.
(umask 022 && cpack -G DEB --config "$out/work/linux/CPackConfig.cmake" -B "$out/work/deb" >/dev/null)
"$source/scripts/windows.sh"
# On another machine than an arm64 one, the arm64 .deb too, cross-built for
# Debian 13.
debs=("$out"/work/deb/*.deb)
if [[ $(dpkg --print-architecture) != arm64 ]]; then
    "$source/scripts/arm64.sh" -DBUILD_TESTING=OFF
    debs+=("$source"/build/arm64/deb/*.deb)
fi

artefacts=("$name.tar.xz")
for deb in "${debs[@]}"; do
    artefacts+=("$(dpkg-deb --show --showformat='${Package}_${Version}_${Architecture}.deb' "$deb")")
    cp "$deb" "$out/${artefacts[-1]}"
done
cp "$source/build/windows/$name-setup.exe" "$source/build/windows/$name-windows-x64.zip" "$out"
artefacts+=("$name-setup.exe" "$name-windows-x64.zip")
(cd "$out" && sha256sum -- "${artefacts[@]}" >SHA256SUMS)
rm -rf "$out/work"
for artefact in "${artefacts[@]}" SHA256SUMS; do
    echo "$out/$artefact: $(stat -c %s "$out/$artefact") bytes"
done
