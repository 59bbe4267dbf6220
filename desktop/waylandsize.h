#pragma once

// Keeps each window of the program, on Wayland, within its own minimum and
// maximum size, whatever size the compositor's configure events give it.
// It only puts a window's size back; the window's states (maximized, full
// screen) are the window's own to answer.
//
// A compositor may configure a window of one size to another size: sway
// and labwc give it the screen or the work area on full screen and maximize,
// a tiling layout gives it its tile. Qt 6.4 bounds the size it takes from a
// configure by the window's minimum and maximum; Qt 6.8 no longer does. It
// then sends the compositor the new size as the window's geometry at once,
// and the window draws and commits a buffer of that size. On sway, a full
// screen undone that way leaves the window floating at the screen's size:
// sway keeps the size that the window last committed.
//
// Qt sends the new geometry in the same pass over the compositor's events
// that delivers the window's resize, and commits nothing in between; a
// geometry put back at the resize is what the next commit carries, so the
// compositor never sees another size. Windows and X11 bound a window's size
// themselves, and an X window manager that refuses a size would answer
// each resize put back with another.
void keepWaylandWindowsToTheirSize();
