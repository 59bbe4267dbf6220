/*
 * Runs a D-Bus session bus and a Wayland compositor as child processes around one private runtime
 * folder. The constructor builds m_environment in steps: the caller's variables without those of
 * its desktop, then the bus address, and last the Wayland display, once the compositor's socket
 * exists. A step that fails sets m_error and returns, so the later ones never run.
 */
#include "compositorsession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <sys/prctl.h>
#include <sys/stat.h>

#include <csignal>

namespace {

constexpr int timeoutMs = 20000;

} // namespace

void CompositorSession::stop(QProcess &process)
{
    // Covers a process that never started, as after an early return of the constructor.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
}

QString CompositorSession::socketName()
{
    return QStringLiteral("colour-explorer-test");
}

CompositorSession::CompositorSession(const QStringList &command,
                                     const QProcessEnvironment &extraEnvironment)
{
    // The runtime folder must belong to its owner alone (mode 0700), as the XDG specification
    // demands.
    if (!m_runtimeDir.isValid()
        || !QFile::setPermissions(m_runtimeDir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = QStringLiteral("no runtime folder");
        return;
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    // With these left in, the children could reach the desktop that runs the test, or take its
    // scaling.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY",
                             "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "QT_SCALE_FACTOR"})
        m_environment.remove(QLatin1String(name));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());

    m_sessionBus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_sessionBus.setProcessEnvironment(m_environment);
    m_sessionBus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sessionBus.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
    const QDeadlineTimer deadline(timeoutMs);
    // A read may bring part of the line, so the loop goes on until the newline; all its waits
    // share one deadline.
    while (!m_sessionBus.canReadLine()
           && m_sessionBus.waitForReadyRead(int(deadline.remainingTime()))) { }
    if (!m_sessionBus.canReadLine()) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return;
    }
    const QString address = QString::fromLatin1(m_sessionBus.readLine().trimmed());
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // The folder's path doubles as the connection's name, which keeps sessions in one process
    // apart.
    m_bus = QDBusConnection::connectToBus(address, m_runtimeDir.path());

    // A copy, so the extra variables reach the compositor but not m_environment.
    QProcessEnvironment compositorEnvironment = m_environment;
    compositorEnvironment.insert(extraEnvironment);
    m_compositor.setProcessEnvironment(compositorEnvironment);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
    // Xwayland's socket folder /tmp/.X11-unix must be writable by everyone:
    // a compositor that has to make it makes it with its umask applied, and
    // then refuses it.
    m_compositor.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::umask(0);
    });
    m_compositor.start(command.first(), command.mid(1));
    const QString socket = m_runtimeDir.filePath(socketName());
    // The wait ends early if the compositor dies; the last check tells that case from a socket
    // that appeared.
    if (!m_compositor.waitForStarted(timeoutMs)
        || !QTest::qWaitFor(
            [&] { return QFile::exists(socket) || m_compositor.state() == QProcess::NotRunning; },
            timeoutMs)
        || !QFile::exists(socket)) {
        m_error = command.first() + QStringLiteral(" did not start: ") + log();
        return;
    }
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName());
}

CompositorSession::~CompositorSession()
{
    m_bus.disconnectFromBus(m_bus.name());
    // The bus goes last, so that nothing it started outlives it unnoticed.
    stop(m_compositor);
    stop(m_sessionBus);
}

QString CompositorSession::log()
{
    // readAll() empties the process's buffer, so the text is gathered in m_log and a second call
    // still returns the earlier output.
    m_log += QString::fromLocal8Bit(m_compositor.readAll());
    return m_log;
}
