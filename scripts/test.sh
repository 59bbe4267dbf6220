#!/usr/bin/env bash
# Runs every test, as built for debugging and under the sanitizers
# (scripts/suite.sh), on this machine's Debian release; on Debian 12 also on
# Debian 13, in a chroot that scripts/debian13.sh makes, building there in
# build/debian-13. Then builds the program for Windows and runs its tests
# under Wine (scripts/windows-suite.sh, in build/windows). Fails when any part
# fails, and says how long each took. Then checks that the tests wrote
# nothing into the checkout outside their build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages git

builds=(build/test build/sanitize build/debian-13 build/windows)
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
on "Windows, under Wine" scripts/windows-suite.sh
printf '%s\n' "${summary[@]}"

left=$(comm -13 <(sort <<<"$before") <(checkout_state | sort))
if [[ -n $left ]]; then
    echo "The tests changed the checkout outside ${builds[*]}:" >&2
    echo "$left" >&2
    exit 1
fi
exit "$failed"
