#include "gnomeplatform.h"

#include "desktopbus.h"

#include <QByteArrayList>
#include <QtGlobal>

namespace {

bool waylandWindowIsBetter()
{
    // Qt 6.8 brought its GNOME title bar, which draws the buttons that the
    // portal's settings name; Qt 6.4's draws minimise and maximise as well.
    if constexpr (QT_VERSION < QT_VERSION_CHECK(6, 8, 0))
        return false;
    return mutterScalesXWindowsUp() && desktopPortalOffersClose();
}

} // namespace

void chooseGnomePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")
        || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    // A list such as "ubuntu:GNOME" or "GNOME-Classic:GNOME".
    if (!qgetenv("XDG_CURRENT_DESKTOP").split(':').contains("GNOME"))
        return;
    qputenv("QT_QPA_PLATFORM", waylandWindowIsBetter() ? "wayland;xcb" : "xcb;wayland");
}
