#include "display.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

void say(const char *line)
{
    std::fprintf(stderr, "colour-explorer: %s\n", line);
}

void sayNoDisplay(const char *problem)
{
    std::fprintf(stderr,
                 "colour-explorer: %s; start it in a desktop session, or point DISPLAY at a "
                 "running X server (for example one started with Xvfb).\n",
                 problem);
}

// The windowing systems Qt tries, in its order: those QT_QPA_PLATFORM names
// or, without it, Wayland where a Wayland session or display is set and then
// X where DISPLAY is. Arguments after a colon are dropped.
QStringList platformsTried()
{
    QStringList names;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        names = qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts);
    } else {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
            names << QStringLiteral("wayland");
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            names << QStringLiteral("xcb");
    }
    for (QString &name : names)
        name = name.section(u':', 0, 0);
    return names;
}

// Whether a Wayland platform plugin lies where Qt looks for platform plugins:
// in QT_QPA_PLATFORM_PLUGIN_PATH, and in the platforms folder of each of its
// library paths (its own plugin folder, QT_PLUGIN_PATH's folders and the
// program's folder). Debian ships the plugin apart from Qt itself, in
// qt6-wayland.
bool qtHasWayland()
{
    QStringList folders;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM_PLUGIN_PATH"))
        folders << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    for (const QString &path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    for (const QString &folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

void platformMessage(QtMsgType type, const QMessageLogContext &, const QString &)
{
    // Qt explains its failure in several lines before it aborts; one is enough,
    // about the windowing system the user runs the program on.
    if (type != QtFatalMsg)
        return;
    const QStringList tried = platformsTried();
    const bool wayland = tried.contains(QLatin1String("wayland"));
    const bool x = tried.contains(QLatin1String("xcb"));
    if (wayland && !qtHasWayland()) {
        if (tried.size() == 1 && !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            say("Qt's Wayland support is missing; install the qt6-wayland package.");
        else
            say("Qt's Wayland support is missing; install the qt6-wayland package, or point "
                "DISPLAY at a running X server.");
    } else if (wayland && !x) {
        say("cannot connect to the Wayland display; start it in a desktop session, or point "
            "WAYLAND_DISPLAY at a running Wayland compositor.");
    } else if (x && !wayland && qEnvironmentVariableIsEmpty("DISPLAY")) {
        sayNoDisplay("cannot connect to the X display (DISPLAY is unset)");
    } else if (x && !wayland) {
        sayNoDisplay("cannot connect to the X display");
    } else {
        sayNoDisplay("cannot connect to the display");
    }
    std::_Exit(1);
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

QuietPlatformFailure::QuietPlatformFailure()
{
    qInstallMessageHandler(platformMessage);
}

QuietPlatformFailure::~QuietPlatformFailure()
{
    qInstallMessageHandler(nullptr);
}
