/*
 * Chooses Qt's platform through the process environment, which QGuiApplication reads once, while
 * it is constructed.
 */
#include "gnomeplatform.h"

#include <QByteArrayList>
#include <QtGlobal>

void preferXwaylandOnGnome()
{
    // A variable that is set but empty counts as unset.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")
        || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    // A list such as "ubuntu:GNOME" or "GNOME-Classic:GNOME".
    if (!qgetenv("XDG_CURRENT_DESKTOP").split(':').contains("GNOME"))
        return;
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}
