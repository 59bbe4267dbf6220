#pragma once

#include <QMargins>

class QWindow;

// The frame that the desktop will put around a window that has not shown
// yet, so that the program can place the frame from the start and nothing
// moves once the window shows. It asks and waits; it moves nothing.
//
// Windows knows the frame before a window shows, and Qt says it. An X11
// window manager frames a window when it maps; one that lists EWMH's
// _NET_REQUEST_FRAME_EXTENTS tells the frame it will give the window before
// that, once asked. The answer comes within a few milliseconds; a window
// manager that lists the request and never answers costs the window a wait
// of a quarter of a second before it first shows, and then its frame is
// unknown. Unknown (null margins) also under Qt's scaling on X11, on
// Wayland, and without a window manager.
QMargins frameBeforeShowing(QWindow *window);
