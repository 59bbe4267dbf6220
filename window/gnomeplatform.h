#pragma once

// How the window reaches a GNOME desktop. It only picks Qt's platform before
// Qt starts; it does not look at the desktop's settings or draw anything.
//
// mutter draws no title bar for a Wayland window, and the title bars that Qt
// draws there itself offer maximize on this window of one size (Qt 6.4's
// ignores the window's flags, Qt 6.8's Adwaita one follows only the desktop's
// button layout). Through Xwayland mutter frames the window itself, as it
// frames every X window: its own title bar with the buttons that the window
// allows and the desktop's layout asks for, centred as the program asks.
//
// In a GNOME session (XDG_CURRENT_DESKTOP names GNOME) with both a Wayland
// and an X display, and no platform asked for with QT_QPA_PLATFORM, Qt is
// told to use X11, and Wayland should X11 fail to connect.
void preferXwaylandOnGnome();
