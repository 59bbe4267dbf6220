#include "display.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

void sayNoDisplay(const char *problem)
{
    std::fprintf(stderr,
                 "colour-explorer: %s; start it in a desktop session, or point DISPLAY at a "
                 "running X server (for example one started with Xvfb).\n",
                 problem);
}

// Whether Qt has a Wayland platform plugin where it looks for one. Debian
// ships it apart from Qt itself, in qt6-wayland.
bool qtHasWayland()
{
    QStringList platformDirs;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM_PLUGIN_PATH"))
        platformDirs << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    const QStringList pluginDirs
        = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts)
        << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString &dir : pluginDirs)
        platformDirs << dir + QStringLiteral("/platforms");
    for (const QString &dir : platformDirs) {
        if (!QDir(dir).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

void platformMessage(QtMsgType type, const QMessageLogContext &, const QString &)
{
    // Qt explains its failure in several lines before it aborts; one is enough.
    // With a Wayland display only, the likely cause is Qt's missing plugin,
    // and the display itself is fine.
    if (type == QtFatalMsg) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")
            && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qtHasWayland()) {
            std::fputs("colour-explorer: Qt's Wayland support is missing; install the qt6-wayland "
                       "package, or point DISPLAY at a running X server.\n",
                       stderr);
        } else {
            sayNoDisplay("cannot connect to the display");
        }
        std::_Exit(1);
    }
}

} // namespace

bool displayIsSet()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        sayNoDisplay("no display to show its window on (DISPLAY and WAYLAND_DISPLAY are unset)");
        return false;
    }
    return true;
}

void endQuietlyOnPlatformFailure()
{
    qInstallMessageHandler(platformMessage);
}
