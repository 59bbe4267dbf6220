#include "display.h"
#include "form1.h"
#include "gnomeplatform.h"
#include "qtmessages.h"

#include <QApplication>

#include <optional>

int main(int argc, char *argv[])
{
    if (!displayIsSet())
        return 1;
    // It changes the environment, so it runs before Qt starts.
    chooseGnomePlatform();
    // The program takes no command line: Qt sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    std::optional<QApplication> app;
    {
        const QuietPlatformFailure quiet;
        app.emplace(qtArgc, argv);
        endUnlessScreen();
    }
    handleQtMessages();
    // Both come from packaging/CMakeLists.txt.
    QApplication::setApplicationVersion(QStringLiteral(APPLICATION_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(APPLICATION_ID));

    Form1 form;
    form.show();
    return QApplication::exec();
}
