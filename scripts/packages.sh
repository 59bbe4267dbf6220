# Sourced by the scripts: installs the Debian packages given that are missing,
# and does nothing (quickly) when all of them are there. Where it cannot
# install them (no apt-get, or neither root nor sudo), it names them and the
# command that would, and fails. Where dpkg-query is missing (not a Debian
# system), it cannot tell what is installed and leaves it to the build.
need_packages() {
    local missing=() package
    if ! command -v dpkg-query >/dev/null; then
        echo "dpkg-query not found: not checking for the Debian packages $*" >&2
        return 0
    fi
    for package in "$@"; do
        dpkg-query -W -f='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed \
            || missing+=("$package")
    done
    ((${#missing[@]} == 0)) && return 0
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    if ! command -v apt-get >/dev/null || { ((EUID != 0)) && ! command -v sudo >/dev/null; }; then
        echo "Missing Debian packages: ${missing[*]}; install them as root with:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing ${missing[*]}"
    # Waits for another apt or dpkg run (an unattended upgrade, say) to end
    # rather than failing on its lock.
    local wait=(-o DPkg::Lock::Timeout=600)
    if ! "${sudo[@]}" apt-get "${wait[@]}" update -q \
        || ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait[@]}" install -y -q \
            --no-install-recommends "${missing[@]}"; then
        echo "Could not install ${missing[*]}; install them as root with:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        return 1
    fi
}

# need_packages where some of the packages are arm64's (name:arm64): dpkg
# first learns of that architecture, which multiarch installs beside the
# machine's. As root only.
need_arm64_packages() {
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        dpkg --add-architecture arm64
        apt-get -o DPkg::Lock::Timeout=600 -q update >/dev/null
    fi
    need_packages "$@"
}

# The captions' Liberation Sans, in version 2 on each release (on Debian 13 the
# package only leads to fonts-liberation, which is version 2 there), so that
# the window paints the same pixels on both. In a GNOME session the program
# asks the desktop over D-Bus through libdbus before Qt starts; on X11 it asks
# the window manager for its frame through libxcb.
build_packages=(cmake ninja-build g++ qt6-base-dev fonts-liberation2 libdbus-1-dev libxcb1-dev pkgconf)
display_packages=(xvfb xauth x11-utils xdotool imagemagick)
# devscripts has hardening-check, which the package test runs on the program;
# it makes the catalogue of software centres from the .deb with Debian's
# appstream-generator, and draws the scalable icon with librsvg as GNOME does.
packaging_packages=(desktop-file-utils appstream dpkg-dev file binutils lintian mandoc devscripts
    appstream-generator librsvg2-bin)
accessibility_packages=(at-spi2-core dbus python3-pyatspi gir1.2-atspi-2.0 orca)
# The whole-program tests read the screen and close the window through libxcb;
# git tells whether the tests left the checkout as it was.
test_packages=(libxcb1-dev pkgconf git)
# A native window in a Wayland session; in a GNOME one, the window goes
# through Xwayland, where mutter frames it, unless mutter would scale it up
# and Qt draws GNOME's title bar itself.
wayland_packages=(qt6-wayland)
gnome_packages=(xwayland)
# The window under real window managers (kwin with its Breeze decoration; xfwm4
# keeps its settings in xfconf, over D-Bus), on a headless weston, and in
# GNOME and Plasma sessions on headless mutter and kwin_wayland (keys come
# through kwin's fake input protocol, a Wayland client of the test's own).
# At scales other than 1, what a GNOME session runs beside mutter (GNOME's
# settings daemon for X clients, the desktop portal with its GNOME backend)
# and what the test needs to see mutter's screen cast (PipeWire, with
# WirePlumber to link its streams, and GStreamer to take a frame out).
# Qt's GTK platform theme, which Qt's GUI library recommends and so most GNOME
# desktops have, is the one the program must keep out.
gnome_session_packages=(gnome-settings-daemon xdg-desktop-portal xdg-desktop-portal-gnome
    pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base
    gstreamer1.0-plugins-good qt6-gtk-platformtheme)
# The window under the styles, platform themes and colour schemes that
# desktops' users have: Breeze with its colour schemes and Plasma's platform
# theme, qt6ct, and Kvantum with its themes. Debian 12 has no Breeze, Plasma
# platform theme or Kvantum for Qt 6; its kde-style-breeze still brings the
# colour schemes.
style_packages=(kde-style-breeze qt6ct)
if [[ $(. /etc/os-release && echo "${VERSION_CODENAME:-}") != bookworm ]]; then
    style_packages+=(plasma-integration qt-style-kvantum qt-style-kvantum-themes)
fi
# MATE's marco gives up without its desktop's settings schemas
# (mate-settings-daemon-common), Debian 13's muffin without Cinnamon's
# (cinnamon-settings-daemon). i3 and awesome are driven through their own
# clients (i3-msg; awesome-client, over D-Bus), which their packages hold. On
# wlroots' sway and labwc (Debian 12 has no labwc) keys come through the
# virtual keyboard protocol (wtype).
desktop_packages=(openbox metacity xfwm4 kwin-x11 kwin-style-breeze marco mate-settings-daemon-common
    muffin cinnamon-settings-daemon i3-wm awesome dbus weston mutter sway wtype
    kwin-wayland libwayland-dev plasma-wayland-protocols "${wayland_packages[@]}"
    "${gnome_packages[@]}" "${gnome_session_packages[@]}" "${style_packages[@]}")
if [[ $(. /etc/os-release && echo "${VERSION_CODENAME:-}") != bookworm ]]; then
    desktop_packages+=(labwc)
fi
# scripts/bench.sh only: the X client that watches for the first frame, and
# the instruction counts.
bench_packages=(pkg-config libxcb1-dev libxcb-damage0-dev valgrind)
# scripts/windows.sh, on Debian 13: Qt for Windows from Debian's qt6-base
# source, built with mingw-w64 and Debian's Linux Qt tools of the same version.
windows_qt_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools
    dpkg-dev xz-utils)
# The program for Windows: the tool that draws its icons is built for this
# machine, with Debian's Qt; its installer is made with NSIS, its zip with
# Info-ZIP's zip.
windows_packages=("${windows_qt_packages[@]}" g++ nsis zip)
# What runs the program built for Windows here.
wine_packages=(wine wine64)
# scripts/arm64.sh, on Debian 13: the program and its tests for arm64, built
# with Debian's cross compilers and the arm64 libraries that multiarch
# installs beside this machine's; Qt's tools, the icon tool's Qt, wayland-scanner
# and Plasma's protocols (data) are this machine's. cpack makes the .deb.
arm64_packages=(cmake ninja-build crossbuild-essential-arm64 g++ qt6-base-dev qt6-base-dev-tools
    qt6-base-dev:arm64 libc6-dev:arm64 libdbus-1-dev:arm64 pkgconf fonts-liberation2 libxcb1-dev:arm64
    libwayland-dev:arm64 libwayland-bin plasma-wayland-protocols dpkg-dev file binutils)
# scripts/arm64-suite.sh: qemu-user runs the programs built for arm64, the
# tests among them, beside this machine's X server, X tools and AT-SPI; the
# test without a display finds arm64's Qt Wayland plugin.
arm64_test_packages=(qemu-user qt6-wayland:arm64 "${display_packages[@]}"
    "${accessibility_packages[@]}" "${test_packages[@]}")
# scripts/windows-suite.sh: the tests under Wine, on X servers of their own,
# one with a window manager; the whole-program tests are built for this
# machine with Debian's Qt. Wine's own fonts stand in for Windows' own: its
# "MS Sans Serif" among them, which every Windows has and the captions ask for.
# icoutils reads the icons in the program, the installer and the uninstaller.
windows_test_packages=("${wine_packages[@]}" "${build_packages[@]}" "${display_packages[@]}"
    "${test_packages[@]}" openbox fonts-wine icoutils)
