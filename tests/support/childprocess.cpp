/*
 * Runs helper processes for tests and ties their lives to the test's. A start waits either for one
 * line on standard output or for a condition that is polled, both bounded by testTimeoutMs, and
 * stop(), which the destructor calls too, ends what still runs. The two free functions build a
 * command line and hand on the server's first line as its address, so the ChildProcess given to
 * them has to live as long as the server is needed.
 */
#include "childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/prctl.h>

#include <csignal>

ChildProcess::ChildProcess(void (*alsoInChild)())
{
    // The modifier runs between fork and exec, so only async-signal-safe calls belong in it. The
    // death signal set here survives an ordinary exec.
    setChildProcessModifier([alsoInChild] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (alsoInChild)
            alsoInChild();
    });
}

ChildProcess::~ChildProcess()
{
    // QProcess's own destructor would kill the process at once; stopping it first lets it clean
    // up.
    stop();
}

QString ChildProcess::startForFirstLine(const QStringList &command)
{
    start(command.first(), command.mid(1));
    const QDeadlineTimer deadline(testTimeoutMs);
    // The first output may be only part of a line, hence the loop. It also ends when the wait
    // fails, because the time is used up or the process has ended.
    while (!canReadLine() && waitForReadyRead(int(deadline.remainingTime()))) { }
    return canReadLine() ? QString::fromLocal8Bit(readLine()).trimmed() : QString();
}

bool ChildProcess::startUntil(const QStringList &command, const std::function<bool()> &ready)
{
    start(command.first(), command.mid(1));
    // An exit ends the polling early, so the state is asked again to tell it from success.
    return waitForStarted(testTimeoutMs)
        && QTest::qWaitFor([&] { return ready() || state() == NotRunning; }, testTimeoutMs)
        && state() != NotRunning && ready();
}

QString ChildProcess::threadStates() const
{
    const QString task = QStringLiteral("/proc/%1/task").arg(processId());
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed()
                                              : QString();
    };
    QString states;
    for (const QString &thread : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = task + u'/' + thread;
        // The state follows the name, which stands in parentheses.
        const QString stat = read(dir + QStringLiteral("/stat"));
        // The name may itself hold parentheses, so the last one counts: in "12 (a) b) S 1" it is
        // at 8, and the state at 10.
        const QString state = stat.mid(stat.lastIndexOf(u')') + 2, 1);
        states += QStringLiteral("%1 %2 %3 %4\n")
                      .arg(thread, read(dir + QStringLiteral("/comm")), state,
                           read(dir + QStringLiteral("/wchan")));
    }
    return states;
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

QString startXServer(ChildProcess &server, QSize screenSize)
{
    // Read from nowhere during the test, its messages must not fill a pipe.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server takes the first free display and writes its number to
    // standard output once it accepts clients. It must not reset when its
    // last client leaves: a client still connecting then would be cut off.
    QStringList command {QStringLiteral("Xvfb"),      QStringLiteral("-displayfd"),
                         QStringLiteral("1"),         QStringLiteral("-noreset"),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")};
    if (!screenSize.isEmpty())
        command << QStringLiteral("-screen") << QStringLiteral("0")
                << QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height())
                << QStringLiteral("-dpi") << QStringLiteral("96");
    const QString number = server.startForFirstLine(command);
    return number.isEmpty() ? number : u':' + number;
}
