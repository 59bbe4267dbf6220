#pragma once

// In a GNOME session on Wayland (XDG_CURRENT_DESKTOP names GNOME, both a
// Wayland and an X display, no QT_QPA_PLATFORM), picks Qt's platform before
// Qt starts: X11 (Wayland should that fail), where mutter frames the window
// with close only and lets the program centre it; Wayland (X11 should that
// fail) only where mutter would scale an X window up and blur its captions,
// Qt's own GNOME title bar draws just the buttons the portal names (Qt 6.8
// or later) and the portal says close. It changes no setting of the desktop.
// docs/desktops.md gives the reasons and the measurements.
void chooseGnomePlatform();
