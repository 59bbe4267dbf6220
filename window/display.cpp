#include "display.h"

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

void platformMessage(QtMsgType type, const QMessageLogContext &, const QString &)
{
    // Qt explains its failure in several lines before it aborts; one is enough.
    if (type == QtFatalMsg) {
        sayNoDisplay("cannot connect to the display");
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
