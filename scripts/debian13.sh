#!/usr/bin/env bash
# Runs a command of this checkout (a path in it, and its arguments) as root
# inside a Debian 13 ("trixie") chroot, from the checkout's own folder, which
# is mounted at the same path inside. Its status is the command's. What it
# writes into a user's checkout is the user's afterwards, not root's.
#
# The chroot is made with debootstrap from the Debian mirror that this
# machine's apt uses, and kept in /var/cache/colour-explorer for the next run.
# It is reused while it was made from the same mirror, for the same
# architecture and for the same package lists (scripts/packages.sh);
# otherwise it is made anew, so that it holds no package that the lists no
# longer name. Each run brings it up to date with the mirror first. One run
# at a time uses it.
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything below runs as process 1 of a mount and process namespace of its
# own: whatever is mounted for the chroot is never seen outside it, and when
# the run ends, however it ends, the kernel ends every process started in the
# chroot and drops every mount.
if (($$ != 1)); then
    source scripts/packages.sh
    # sudo leaves out the caller's environment, but for a release's date.
    ((EUID == 0)) || exec sudo ${SOURCE_DATE_EPOCH:+env SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"} "$0" "$@"
    need_packages debootstrap
    exec unshare --mount --propagation private --pid --fork --kill-child -- "$0" "$@"
fi

release=trixie
cache=/var/cache/colour-explorer
root=$cache/debian-13
mkdir -p "$cache"
exec {lock}>"$cache/debian-13.lock"
if ! flock --nonblock "$lock"; then
    echo "Waiting for another run to finish with the Debian 13 chroot in $root"
    flock "$lock"
fi

# This machine's Debian archives, the same suites for Debian 13: its release,
# its updates and its security archive.
host=$(. /etc/os-release && echo "$VERSION_CODENAME")
sources=$(apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    | awk -v host="$host" -v release="$release" '
        $2 ~ "^" host "(-|$)" { sub("^" host, release, $2); print "deb " $1 " " $2 " " $3 }' \
    | sort -u)
mirror=$(awk -v release="$release" '$3 == release { print $2; exit }' <<<"$sources")
if [[ -z $mirror ]]; then
    echo "apt on this machine uses no Debian archive for $host to make a Debian 13 chroot from." >&2
    exit 1
fi
# The chroot is of this machine's architecture: a cache shared with a
# machine of another one is made anew there.
arch=$(dpkg --print-architecture)
stamp=$(printf '%s\n' "debootstrap --arch=$arch --variant=minbase $release $mirror" "$sources" \
    "$(sha256sum scripts/packages.sh)")

if [[ $(cat "$root/.colour-explorer-chroot" 2>/dev/null) != "$stamp" ]]; then
    # A bind mount of the same file system would lead rm into the host's
    # files: nothing may be mounted there.
    if awk -v root="$root" '$5 == root || index($5, root "/") == 1 { found = 1 } END { exit !found }' \
        /proc/self/mountinfo; then
        echo "Something is mounted under $root; it is left as it is." >&2
        exit 1
    fi
    echo "Making a Debian 13 chroot in $root with debootstrap from $mirror"
    start=$SECONDS
    rm -rf "$root"
    debootstrap --arch="$arch" --variant=minbase "$release" "$root" "$mirror" \
        >"$cache/debootstrap.log" \
        || { echo "debootstrap failed; see $cache/debootstrap.log" >&2; exit 1; }
    rm -f "$root/etc/apt/sources.list"
    echo "$sources" >"$root/etc/apt/sources.list"
    # How this machine's apt reaches the mirror: a proxy, and whether it
    # accepts Release files past their date.
    apt-config dump Acquire::http::Proxy Acquire::https::Proxy Acquire::Check-Valid-Until \
        Acquire::Check-Date >"$root/etc/apt/apt.conf.d/50machine-acquire"
    # Packages start no services in a chroot.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod +x "$root/usr/sbin/policy-rc.d"
    echo "$stamp" >"$root/.colour-explorer-chroot"
    echo "Debian 13 chroot: made in $((SECONDS - start)) s"
fi

mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
# The host's /tmp: Xvfb's locks there keep the displays of the runs inside
# apart from those outside, which share the abstract sockets.
mount --bind /tmp "$root/tmp"
mkdir -p "$root$PWD"
mount --bind "$PWD" "$root$PWD"
# Qt built for Windows (scripts/windows-qt.sh) outlives the chroot, which is
# made anew when the package lists change.
mkdir -p "$cache/windows-qt" "$root$cache/windows-qt"
mount --bind "$cache/windows-qt" "$root$cache/windows-qt"
cp --dereference /etc/resolv.conf "$root/etc/resolv.conf"

# A release's date (scripts/release.sh) reaches the Windows build inside.
in_chroot() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI="$CI"} \
        ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"} \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

start=$SECONDS
# A run that was ended while it installed packages leaves dpkg half done.
in_chroot env DEBIAN_FRONTEND=noninteractive dpkg --configure -a
in_chroot apt-get -q update >/dev/null
in_chroot env DEBIAN_FRONTEND=noninteractive apt-get -q -y full-upgrade >/dev/null
echo "Debian 13 chroot: brought up to date with the mirror in $((SECONDS - start)) s"

status=0
in_chroot /bin/bash -c 'cd "$1" && shift && exec "$@"' bash "$PWD" "$@" || status=$?

# The command ran as root; what it left in a user's checkout (its build
# folder) goes to the checkout's owner.
owner=$(stat -c %u:%g .)
if [[ $owner != 0:* ]]; then
    find . -xdev -user 0 -exec chown -h "$owner" {} +
fi
exit "$status"
