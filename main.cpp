#include "accessiblefactories.h"
#include "display.h"
#include "form1.h"
#include "gnomeplatform.h"
#include "platformtheme.h"
#include "qtmessages.h"
#include "waylandsize.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char *argv[])
{
    if (!displayIsSet())
        return 1;
    // They change the environment, so they run before Qt starts.
    chooseGnomePlatform();
    keepToQtsOwnTheme();
    // The program takes no command line: Qt sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    std::optional<QApplication> app;
    {
        const QuietPlatformFailure quiet;
        app.emplace(qtArgc, argv);
        endUnlessScreen();
    }
    handleQtMessages();
    keepWaylandWindowsToTheirSize();
    // Both come from packaging/CMakeLists.txt.
    QApplication::setApplicationVersion(QStringLiteral(APPLICATION_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(APPLICATION_ID));

    installAccessibleFactories();
    Form1 form;
    form.show();
    const int status = QApplication::exec();
    // The window has closed and the program keeps nothing, so it ends here
    // without taking Qt down. Qt's Wayland client can deadlock in that: the
    // display's destructor waits for its frame-event thread, which waits in
    // wl_display_read_events() for a read that the main thread prepared for
    // the other event thread just as that one was told to quit. The process
    // would then never end.
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // _Exit skips the leak check that the sanitizer build runs at exit.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
