#include "messageonce.h"

#include <QString>
#include <QtGlobal>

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
}

} // namespace

void printEachMessageOnce()
{
    qInstallMessageHandler(nullptr);
    qtHandler = qInstallMessageHandler(printOnce);
}
