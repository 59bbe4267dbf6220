#include "childprocess.h"

#include <QDeadlineTimer>
#include <QTest>

#include <sys/prctl.h>

#include <csignal>

ChildProcess::ChildProcess(void (*alsoInChild)())
{
    setChildProcessModifier([alsoInChild] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (alsoInChild)
            alsoInChild();
    });
}

ChildProcess::~ChildProcess()
{
    stop();
}

QString ChildProcess::startForFirstLine(const QStringList &command)
{
    start(command.first(), command.mid(1));
    const QDeadlineTimer deadline(testTimeoutMs);
    while (!canReadLine() && waitForReadyRead(int(deadline.remainingTime()))) { }
    return canReadLine() ? QString::fromLocal8Bit(readLine()).trimmed() : QString();
}

bool ChildProcess::startUntil(const QStringList &command, const std::function<bool()> &ready)
{
    start(command.first(), command.mid(1));
    return waitForStarted(testTimeoutMs)
        && QTest::qWaitFor([&] { return ready() || state() == NotRunning; }, testTimeoutMs)
        && state() != NotRunning && ready();
}

void ChildProcess::stop()
{
    if (state() == NotRunning)
        return;
    terminate();
    if (!waitForFinished(testTimeoutMs)) {
        kill();
        waitForFinished();
    }
}

QString startSessionBus(ChildProcess &bus)
{
    bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return bus.startForFirstLine({QStringLiteral("dbus-daemon"), QStringLiteral("--session"),
                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
}

QString startXServer(ChildProcess &server)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString number = server.startForFirstLine(
        {QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QStringLiteral("1"),
         QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    return number.isEmpty() ? number : u':' + number;
}
