#pragma once

// Keeps each window of the program, on Wayland, within its own minimum and
// maximum size, whatever size the compositor's configure events give it.
// It only puts the size back: the window's states (maximized, full screen)
// are the window's own to answer, and it does nothing on other platforms.
//
// A compositor may configure a window of one size to another: sway, labwc
// and kwin_wayland give it the screen on full screen, labwc the work area on
// maximize, a sway tile its tile's size. Qt 6.4 bounds the size it takes from
// a configure by the window's minimum and maximum; Qt 6.8 does not: it sends
// that size as the window's geometry at once, and the window then draws and
// commits a buffer of that size. A full screen undone that way on sway left
// the window floating at the screen's size, which is what it had committed.
//
// Qt delivers the window's resize in the same pass over the compositor's
// events in which it sent the new geometry, before anything is committed: a
// size put back there is what the next commit carries, so the compositor
// never sees another. Windows and X11 bound a window's size themselves (and
// a window manager that refused a size put back would answer each with
// another resize).
void keepWaylandWindowsToTheirSize();
