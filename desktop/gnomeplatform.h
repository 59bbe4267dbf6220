#pragma once

// How the window reaches a GNOME desktop on Wayland. It only picks Qt's
// platform before Qt starts, from the environment, the Qt it was built with
// and what the desktop says over the session bus; it draws nothing, places
// nothing and changes none of the desktop's settings.
//
// Through Xwayland the window is what the program asks for wherever mutter
// is set up: mutter frames it with the close button only, and lets the
// program centre it, whether or not mutter centres new windows itself
// (center-new-windows). A Wayland window cannot place itself: mutter puts it
// where its own setting says, and with the setting off, first fit puts it
// far from the centre (404 pixels left of it and 87 above on a 1920 x 1080
// monitor). The program cannot learn that setting before Qt starts: neither
// mutter nor the desktop portal tells it over the bus, and GSettings would
// leave GLib's D-Bus thread running.
//
// Through Xwayland the window is also crisp at scale 1; at a whole scale in
// mutter's default mode, where GNOME's settings daemon gives X clients the
// scale; and with fractional scaling where mutter 47 or later draws X
// clients at the monitor's density (xwayland-native-scaling), which Debian 13
// turns on with fractional scaling in GNOME sessions: there the captions at
// 1.25 are nearly as crisp as a Wayland window's (the test's blur 0.86
// against 0.66, where scaled up is above 2), and start-up takes 1.03 times
// as long. Where mutter scales X windows up instead (fractional scaling in
// mutter 43, or with xwayland-native-scaling turned off) the captions blur,
// and a Wayland window stays crisp.
//
// mutter draws no title bar for a Wayland window: Qt does. Qt 6.8's GNOME
// title bar draws the buttons that the desktop portal's settings name (close
// only, as on GNOME's own windows); with no portal it draws none, and the
// window could not be closed with the mouse. Qt 6.4's draws minimise and
// maximise beside close on this window of one size.
//
// So in a GNOME session (XDG_CURRENT_DESKTOP names GNOME) with both a Wayland
// and an X display, and no platform asked for with QT_QPA_PLATFORM, Qt is
// told to use Wayland (X11 should that fail) only where mutter would scale
// an X window up, Qt is 6.8 or later and the portal says that the title bar
// has a close button: crisp captions, under the title bar specified, centred
// as Debian's mutter centres new windows by default. Everywhere else, Qt 6.4
// included, it uses X11 (Wayland should that fail): centred and with close
// only, as specified, blurred only where the user has chosen fractional
// scaling that scales X windows up.
void chooseGnomePlatform();
