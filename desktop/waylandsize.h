#pragma once

// Keeps each window of the program, on Wayland, within its own minimum and
// maximum size, whatever size a compositor's configure event gives it (a
// screen's for full screen, a work area's for maximize, a tile's). It only
// puts the size back: the window's states are the window's own to answer,
// and on other platforms it does nothing.
//
// Qt 6.8, unlike 6.4, takes a configured size as it comes: it sends it as
// the window's geometry at once, and the window would commit a buffer of it,
// which a compositor may then keep (sway leaves a full screen undone that way
// floating at the screen's size). Qt delivers the window's resize before
// anything is committed, so a size put back there is all that the compositor
// sees. Windows and X11 bound a window's size themselves, and an X window
// manager that refused a size put back would answer it with another resize.
void keepWaylandWindowsToTheirSize();
