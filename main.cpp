#include "display.h"
#include "form1.h"
#include "gnomeplatform.h"
#include "qtmessages.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char *argv[])
{
    if (!displayIsSet())
        return 1;
    // It changes the environment, so it runs before a second thread starts.
    preferXwaylandOnGnome();
    // Loading the font configuration is the largest single part of start-up,
    // and Qt first needs it when the first caption is painted. It loads on
    // another core meanwhile, while Qt connects to the display and the window
    // is built; fontconfig publishes it atomically, and the join before the
    // event loop makes sure that Qt's own FcInit() finds it loaded instead of
    // starting a second load alongside. Nothing of the window runs there.
    std::jthread fontConfiguration(FcInit);
    // The program takes no command line: Qt sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    endQuietlyOnPlatformFailure();
    QApplication app(qtArgc, argv);
    handleQtMessages();
    // Both come from packaging/CMakeLists.txt.
    QApplication::setApplicationVersion(QStringLiteral(APPLICATION_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(APPLICATION_ID));

    Form1 form;
    form.show();
    fontConfiguration.join();
    return app.exec();
}
