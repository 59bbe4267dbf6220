#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// What the program's Wayland traffic shows, read from the log that
// libwayland writes to its stderr with WAYLAND_DEBUG set: the requests it
// made ("-> "), and the events it took. (Newer libwayland writes
// "xdg_surface#28" where older writes "xdg_surface@28".)

// Whether the window shows: a buffer attached after the compositor's first
// configure has been acknowledged.
bool shownOnWayland(const QString &traffic);

// Whether the traffic shows, from `from` on, a configure event that resizes
// the window (a grant), which the program has acknowledged; and whether a
// later one (after a grant, or after the program undid a state granted at
// its own size) then gives it back its own size (or leaves the size to it),
// which the program has acknowledged too.
bool grantTaken(const QString &traffic, qsizetype from, QSize ownSize);
bool grantTakenBack(const QString &traffic, qsizetype from, QSize ownSize);

// Each commit of the window's surface that gave the compositor a window
// geometry or a buffer of another size than `size`, one line each; none
// when every commit kept to it.
QStringList commitsOfAnotherSize(const QString &traffic, QSize size);

// Whether, from `from` on, the window took a key press and then repainted
// an area that covers `area`.
bool repaintedAfterKey(const QString &traffic, qsizetype from, QRect area);
