#include "qtmessages.h"

#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <mutex>

namespace {

QtMessageHandler qtHandler = nullptr;
std::mutex lastMessageMutex;
QString lastMessage;

void printOnce(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Printed under the lock: the thread that finds its message already
    // printed may end the program the moment it returns.
    const std::lock_guard lock(lastMessageMutex);
    if (message == lastMessage)
        return;
    lastMessage = message;
    qtHandler(type, context, message);
    // "The X11 connection broke", "The Wayland connection broke": Qt ends
    // the program right after either.
    if (message.contains(QLatin1String(" connection broke")))
        std::_Exit(1);
}

} // namespace

void handleQtMessages()
{
    qtHandler = qInstallMessageHandler(printOnce);
}
