#pragma once

// How the window reaches a GNOME desktop on Wayland. It only picks Qt's
// platform before Qt starts, from the environment, the Qt it was built with
// and what the desktop says over the session bus; it draws nothing and
// changes none of the desktop's settings.
//
// Through Xwayland mutter frames the window itself, with the close button
// only, centred as the program asks. At scale 1, and at a whole scale in
// mutter's default mode (where GNOME's settings daemon gives X clients the
// scale as Xft.dpi), the window is drawn at the screen's own density there.
// But with GNOME's fractional scaling on, mutter 43 and 48 draw an X window
// at one pixel per logical unit and scale it up, at 1.25 and at 2 alike, and
// the captions blur; a Wayland window is drawn at the monitor's scale and
// stays crisp. mutter draws no title bar for a Wayland window: Qt does.
//
// Qt 6.8's GNOME title bar draws the buttons that the desktop portal's
// settings name (close only, as on GNOME's own windows), crisp at every
// scale; with no portal it draws none, and the window could not be closed
// with the mouse. Qt 6.4's title bar draws minimise and maximise beside close on this
// window of one size; crisp captions weigh more than those two buttons, so
// it is used only where mutter would scale an X window up.
//
// In a GNOME session (XDG_CURRENT_DESKTOP names GNOME) with both a Wayland
// and an X display, and no platform asked for with QT_QPA_PLATFORM, Qt is
// told to use Wayland (X11 should that fail) when built from Qt 6.8 or later
// and the desktop portal says that the title bar has a close button, or when
// built from an earlier Qt and mutter scales X windows up; otherwise X11
// (Wayland should that fail).
void chooseGnomePlatform();
