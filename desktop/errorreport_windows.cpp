#include "errorreport.h"

#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <windows.h>

void reportUncaughtError(QWidget *window, const char *line)
{
    // Also on stderr, for a console or a debugger that started the program.
    qCritical("%s", line);
    // Owned by the window, which Windows disables while the box is up, so
    // that no other event reaches a handler meanwhile.
    const QString text = QString::fromUtf8(line);
    const QString title = window->windowTitle();
    MessageBoxW(reinterpret_cast<HWND>(window->winId()), reinterpret_cast<LPCWSTR>(text.utf16()),
                reinterpret_cast<LPCWSTR>(title.utf16()), MB_OK | MB_ICONERROR);
}
