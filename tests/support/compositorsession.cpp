#include "compositorsession.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Xwayland's socket folder /tmp/.X11-unix must be writable by everyone: a
// compositor that has to make it makes it with its umask applied, and then
// refuses it.
void shareNewFolders()
{
    ::umask(0);
}

} // namespace

QString CompositorSession::socketName()
{
    return QStringLiteral("colour-explorer-test");
}

CompositorSession::CompositorSession(const QStringList &command,
                                     const QProcessEnvironment &extraEnvironment,
                                     const QString &socket)
    : m_compositor(shareNewFolders)
{
    if (!m_runtimeDir.isValid()
        || !QFile::setPermissions(m_runtimeDir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = QStringLiteral("no runtime folder");
        return;
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY",
                             "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "QT_SCALE_FACTOR"})
        m_environment.remove(QLatin1String(name));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());

    // What the bus starts on demand (mutter's X11 title bars ask for the
    // desktop portal, say) reaches the compositor and reads the user's
    // settings, as in a session whose manager hands the bus its environment.
    QProcessEnvironment busEnvironment = m_environment;
    busEnvironment.insert(extraEnvironment);
    busEnvironment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    m_sessionBus.setProcessEnvironment(busEnvironment);
    const QString address = startSessionBus(m_sessionBus);
    if (address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return;
    }
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    m_bus = QDBusConnection::connectToBus(address, m_runtimeDir.path());

    QProcessEnvironment compositorEnvironment = m_environment;
    compositorEnvironment.insert(extraEnvironment);
    m_compositor.setProcessEnvironment(compositorEnvironment);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
    const QString socketPath = m_runtimeDir.filePath(socket);
    if (!m_compositor.startUntil(command, [&] { return QFile::exists(socketPath); })) {
        m_error = command.first() + QStringLiteral(" did not start: ") + log();
        return;
    }
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
}

CompositorSession::~CompositorSession()
{
    m_bus.disconnectFromBus(m_bus.name());
    // A service that the bus started may have mounted a file system in the
    // runtime folder (the desktop portal's document store does), which it
    // unmounts as it ends with the bus: the folder can go only after that.
    m_compositor.stop();
    m_sessionBus.stop();
    const QString folder = m_runtimeDir.path() + u'/';
    const bool unmounted = QTest::qWaitFor(
        [&folder] {
            QFile mounts(QStringLiteral("/proc/self/mountinfo"));
            return mounts.open(QIODevice::ReadOnly) && !mounts.readAll().contains(folder.toUtf8());
        },
        testTimeoutMs);
    if (!unmounted)
        qWarning("a file system stays mounted in %s", qPrintable(folder));
}

QString CompositorSession::log()
{
    // readAll() empties the buffer, so m_log has to keep the earlier output.
    m_log += QString::fromLocal8Bit(m_compositor.readAll());
    return m_log;
}
