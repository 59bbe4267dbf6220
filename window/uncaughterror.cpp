#include "uncaughterror.h"

#include "errorreport.h"

#include <QCoreApplication>
#include <QWidget>

#include <exception>

bool runEventHandler(QWidget *source, const std::function<void()> &handler)
{
    if (!handler)
        return true;
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        reportUncaughtError(source->window(), error.what());
    }
    source->window()->hide();
    // Queued, so that it also ends a program whose event loop has not started yet.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    return false;
}
