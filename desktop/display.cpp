#include "display.h"

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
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
// X where DISPLAY is. Arguments after a colon are dropped, and the names
// are in lower case, as Qt matches them whatever their case.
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
        name = name.section(u':', 0, 0).toLower();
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

// The platforms that Qt found no plugin for, in the order Qt looked for them.
QStringList unknownPlatforms;

// Says which of the platforms asked for Qt has no plugin for, and which it
// has, as Qt lists them when it gives up: "Available platform plugins are:
// xcb, wayland." Qt matches the names without regard to case, and takes
// each as it stands, spaces and all.
void sayUnknownPlatforms(const QString &qtFailure)
{
    QStringList quoted;
    for (const QString &name : std::as_const(unknownPlatforms))
        quoted << u'"' + name + u'"';
    const QRegularExpressionMatch available
        = QRegularExpression(QStringLiteral("Available platform plugins are: ([^\\n]*)\\."))
              .match(qtFailure);
    QStringList plugins = available.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    plugins.sort();
    const QString line
        = QStringLiteral("Qt has no platform plugin %1, which QT_QPA_PLATFORM asks for; %2.")
              .arg(quoted.join(QStringLiteral(" or ")),
                   plugins.isEmpty()
                       ? QStringLiteral("it has none")
                       : QStringLiteral("it has ") + plugins.join(QStringLiteral(", ")));
    say(qPrintable(line));
}

void platformMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Qt explains its failure in several lines before it aborts; one is enough,
    // about the windowing system the user runs the program on, or about the
    // platform's name where Qt has no plugin of that name. Qt's Wayland
    // plugin comes in a package of its own, which is said instead.
    static const QRegularExpression notFound(
        QStringLiteral("^Could not find the Qt platform plugin \"(.*)\" in "));
    const QRegularExpressionMatch unknown = notFound.match(message);
    if (unknown.hasMatch() && !unknown.captured(1).startsWith(u"wayland", Qt::CaseInsensitive))
        unknownPlatforms << unknown.captured(1);
    if (type != QtFatalMsg)
        return;
    if (!unknownPlatforms.isEmpty()) {
        sayUnknownPlatforms(message);
        std::_Exit(1);
    }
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

void endUnlessScreen()
{
    if (QGuiApplication::primaryScreen())
        return;
    say(qPrintable(QStringLiteral("Qt's %1 platform has no screen to show the window on.")
                       .arg(QGuiApplication::platformName())));
    std::_Exit(1);
}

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
