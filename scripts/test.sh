#!/usr/bin/env bash
# Runs every test, as built for debugging and under the sanitizers
# (scripts/suite.sh), on this machine's Debian release; on Debian 12 also on
# Debian 13, in a chroot that scripts/debian13.sh makes, building there in
# build/debian-13. On another machine than an arm64 one, builds the program
# and its tests for arm64 and runs them under qemu-user
# (scripts/arm64-suite.sh, in build/arm64). Then builds the program for
# Windows and runs its tests under Wine (scripts/windows-suite.sh, in
# build/windows), and makes the release twice (scripts/release.sh, in
# build/release-twice), which must give the same bytes. Fails when any part fails, and says how long each took.
# Then checks that the tests wrote nothing into the checkout outside their
# build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages git

builds=(build/test build/sanitize build/debian-13 build/arm64 build/windows build/release-twice)
# What git sees in the checkout besides the build folders of the tests,
# ignored files included. A clone made by another user is still read.
checkout_state() {
    git -c safe.directory="$PWD" status --porcelain --ignored --untracked-files=all \
        -- . "${builds[@]/#/:!}"
}
before=$(checkout_state)

failed=0
summary=()
# Runs the suite on the release named first, with the command that follows.
on() {
    local release=$1 start=$SECONDS outcome=passed
    shift
    "$@" || { outcome=FAILED; failed=1; }
    summary+=("$release: $outcome in $((SECONDS - start)) s")
}

on "$(. /etc/os-release && echo "Debian $VERSION_ID ($VERSION_CODENAME)")" scripts/suite.sh
if [[ $(. /etc/os-release && echo "$VERSION_CODENAME") == bookworm ]]; then
    on "Debian 13 (trixie), in a chroot" scripts/debian13.sh scripts/suite.sh build/debian-13
fi
# On another machine than an arm64 one, the program and its tests built for
# arm64 Debian 13, run under qemu-user.
if [[ $(dpkg --print-architecture) != arm64 ]]; then
    on "arm64, cross-built, under qemu-user" scripts/arm64-suite.sh
fi
on "Windows, under Wine" scripts/windows-suite.sh

# The release made twice from this checkout, the second time in another
# folder, later, and with another umask, time zone (14 hours ahead of UTC,
# and so often on another day) and locale, as Debian's reprotest varies them
# (the locales are the two that every Debian has; another user is left to
# whoever makes a release again): every artefact must be the same to the
# byte. diffoscope, where it is installed, says how two differ.
release_twice() {
    local first=build/release-twice/first second=build/release-twice/the-second-one
    local artefact status=0
    (umask 0022 && TZ=UTC0 LC_ALL=C.UTF-8 scripts/release.sh "$first") || return 1
    (umask 0002 && TZ=XYZ-14 LC_ALL=C scripts/release.sh "$second") || return 1
    for artefact in $(cut -d ' ' -f 3 "$first/SHA256SUMS"); do
        if ! cmp --silent "$first/$artefact" "$second/$artefact"; then
            echo "$artefact differs between the two releases" >&2
            status=1
            if command -v diffoscope >/dev/null; then
                diffoscope "$first/$artefact" "$second/$artefact" | head -n 200 >&2
            fi
        fi
    done
    ((status == 0)) && cat "$first/SHA256SUMS"
    return "$status"
}
on "Release, made twice" release_twice
printf '%s\n' "${summary[@]}"

left=$(comm -13 <(sort <<<"$before") <(checkout_state | sort))
if [[ -n $left ]]; then
    echo "The tests changed the checkout outside ${builds[*]}:" >&2
    echo "$left" >&2
    exit 1
fi
exit "$failed"
