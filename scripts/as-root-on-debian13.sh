# Sourced by the scripts whose tools come from Debian 13's packages and that
# run as root (building for Windows, and its tests and benchmark): runs the
# script again, with the same arguments, in the Debian 13 chroot of
# scripts/debian13.sh where this machine is another release, and through sudo
# where it is not root. Where it returns, the script is there already.
if [[ $(. /etc/os-release && echo "$VERSION_CODENAME") != trixie ]]; then
    exec scripts/debian13.sh "scripts/${0##*/}" "$@"
fi
# sudo leaves out the caller's environment, but for a release's date.
((EUID == 0)) || exec sudo ${SOURCE_DATE_EPOCH:+env SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"} \
    "scripts/${0##*/}" "$@"
