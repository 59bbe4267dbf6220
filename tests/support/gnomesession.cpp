#include "gnomesession.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

namespace {

const QString libexec = QStringLiteral("/usr/libexec");

// The display settings that mutter keeps for the user: the monitor's scale,
// which mutter applies as it starts, as it does in a user's session. The
// monitor is the one that mutter makes with --virtual-monitor.
QByteArray monitorsXml(QSize monitor, double scale)
{
    return QStringLiteral("<monitors version=\"2\"><configuration><logicalmonitor>"
                          "<x>0</x><y>0</y><scale>%1</scale><primary>yes</primary>"
                          "<monitor><monitorspec><connector>Meta-0</connector>"
                          "<vendor>MetaVendor</vendor><product>MetaVirtualMonitor</product>"
                          "<serial>0x00</serial></monitorspec>"
                          "<mode><width>%2</width><height>%3</height><rate>60.000</rate></mode>"
                          "</monitor></logicalmonitor></configuration></monitors>\n")
        .arg(scale)
        .arg(monitor.width())
        .arg(monitor.height())
        .toUtf8();
}

bool write(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// The user's home with GSettings as a keyfile and mutter's display settings,
// and what points the session's processes there.
QProcessEnvironment userEnvironment(const QTemporaryDir &home, const QByteArray &settings,
                                    QSize monitor, double scale)
{
    const QDir config(home.filePath(QStringLiteral(".config")));
    config.mkpath(QStringLiteral("glib-2.0/settings"));
    write(config.filePath(QStringLiteral("glib-2.0/settings/keyfile")), settings);
    write(config.filePath(QStringLiteral("monitors.xml")), monitorsXml(monitor, scale));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    return environment;
}

QStringList mutterCommand(QSize monitor)
{
    return {QStringLiteral("mutter"),
            QStringLiteral("--headless"),
            QStringLiteral("--wayland"),
            QStringLiteral("--virtual-monitor"),
            QStringLiteral("%1x%2").arg(monitor.width()).arg(monitor.height()),
            QStringLiteral("--wayland-display=") + CompositorSession::socketName()};
}

// The X display that mutter's Xwayland offers, and its cookie, once it takes
// clients; none when mutter offers none within the test's timeout.
QProcessEnvironment xwaylandEnvironment(CompositorSession &mutter)
{
    const QRegularExpression public_(QStringLiteral("Using public X11 display (:\\d+)"));
    QRegularExpressionMatch match;
    const auto offered = [&] {
        match = public_.match(mutter.log());
        return match.hasMatch() || mutter.compositor().state() == QProcess::NotRunning;
    };
    if (!QTest::qWaitFor(offered, testTimeoutMs))
        return {};
    const QStringList cookies
        = QDir(mutter.runtimeDir())
              .entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
    if (!match.hasMatch() || cookies.isEmpty())
        return {};
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DISPLAY"), match.captured(1));
    environment.insert(QStringLiteral("XAUTHORITY"),
                       QDir(mutter.runtimeDir()).filePath(cookies.first()));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return environment;
}

// mutter's title bar processes (mutter 44 and later draw X windows' title
// bars in one): its children that run mutter-x11-frames.
QList<qint64> titleBarProcesses(qint64 mutter)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!isProcess || !stat.open(QIODevice::ReadOnly) || !commandLine.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...", where the name may hold spaces.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const QByteArray program = commandLine.readAll().split('\0').first();
        if (fields.size() > 1 && fields[1].toLongLong() == mutter
            && program.endsWith("/mutter-x11-frames"))
            found << pid;
    }
    return found;
}

} // namespace

GnomeSession::GnomeSession(QSize monitor, double scale, const QByteArray &userSettings,
                           bool recorded)
    : m_user(userEnvironment(m_home, userSettings, monitor, scale)),
      m_compositor(mutterCommand(monitor), m_user), m_screen(m_compositor.bus())
{
    if (!m_compositor.isRunning()) {
        m_error = m_compositor.why();
        return;
    }
    const QProcessEnvironment xwayland = xwaylandEnvironment(m_compositor);
    if (xwayland.isEmpty()) {
        m_error = QStringLiteral("mutter offers no X display");
        return;
    }
    m_programEnvironment = environment();
    m_programEnvironment.insert(xwayland);

    const QString socket = QDir(m_compositor.runtimeDir()).filePath(QStringLiteral("pipewire-0"));
    if (recorded && (!startService(m_pipewire, environment(), {QStringLiteral("pipewire")}, [&] {
            return QFile::exists(socket);
        }) || !startService(m_wireplumber, environment(), {QStringLiteral("wireplumber")}, [] {
            return true;
        })))
        return;
    // mutter takes its names on the bus after it takes clients.
    if (!QTest::qWaitFor([&] { return hasName("org.gnome.Mutter.DisplayConfig"); },
                         testTimeoutMs)) {
        m_error = QStringLiteral("mutter's display settings never came on the bus");
        return;
    }
    // Where mutter took no scale from its settings (a monitor's scale that
    // its layout mode does not offer, or another virtual monitor), the
    // monitor is given the supported one nearest.
    m_scale = m_screen.setScale(scale);
    if (m_scale == 0) {
        m_error = QStringLiteral("mutter refused the scale");
        return;
    }
    // The settings daemon and the portal are GTK programs: they need a display.
    // The settings daemon takes its name on the bus before it gives X
    // clients the scale (Xft.dpi, also in the root window's resources); a
    // program that started in between would start at scale 1 and be scaled
    // again as it showed.
    if (!startService(
            m_xsettings, m_programEnvironment, {QStringLiteral("/usr/libexec/gsd-xsettings")},
            [&] { return hasName("org.gnome.SettingsDaemon.XSettings") && xResourcesHaveDpi(); })
        || !restartTitleBars()
        || !startService(m_portalBackend, m_programEnvironment,
                         {QStringLiteral("/usr/libexec/xdg-desktop-portal-gnome")},
                         [&] { return hasName("org.freedesktop.impl.portal.desktop.gnome"); })
        || !startService(m_portal, m_programEnvironment,
                         {QStringLiteral("/usr/libexec/xdg-desktop-portal")},
                         [&] { return hasName("org.freedesktop.portal.Desktop"); }))
        return;
    m_ready = true;
}

QString GnomeSession::missingProgram(bool recorded)
{
    QStringList programs {QStringLiteral("mutter")};
    QStringList services {QStringLiteral("gsd-xsettings"), QStringLiteral("xdg-desktop-portal"),
                          QStringLiteral("xdg-desktop-portal-gnome")};
    if (recorded)
        programs << QStringLiteral("pipewire") << QStringLiteral("wireplumber")
                 << QStringLiteral("gst-launch-1.0");
    for (const QString &program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    for (const QString &service : services)
        if (QStandardPaths::findExecutable(service, {libexec}).isEmpty())
            return service;
    if (recorded) {
        QProcess inspect;
        inspect.start(QStringLiteral("gst-inspect-1.0"), {QStringLiteral("pipewiresrc")});
        if (!inspect.waitForFinished(testTimeoutMs) || inspect.exitCode() != 0)
            return QStringLiteral("GStreamer's pipewiresrc");
    }
    return {};
}

int GnomeSession::mutterVersion()
{
    QProcess mutter;
    mutter.start(QStringLiteral("mutter"), {QStringLiteral("--version")});
    if (!mutter.waitForFinished(testTimeoutMs))
        return 0;
    // "mutter 48.4"
    const QRegularExpressionMatch version
        = QRegularExpression(QStringLiteral("^mutter (\\d+)"))
              .match(QString::fromLatin1(mutter.readAllStandardOutput()));
    return version.hasMatch() ? version.captured(1).toInt() : 0;
}

QString GnomeSession::describe()
{
    return m_error + u'\n' + m_compositor.log().right(3000);
}

QProcessEnvironment GnomeSession::environment() const
{
    QProcessEnvironment environment = m_compositor.environment();
    environment.insert(m_user);
    return environment;
}

bool GnomeSession::xResourcesHaveDpi() const
{
    QProcess xprop;
    xprop.setProcessEnvironment(m_programEnvironment);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("RESOURCE_MANAGER")});
    return xprop.waitForFinished(testTimeoutMs)
        && xprop.readAllStandardOutput().contains("Xft.dpi");
}

// mutter starts its title bar process with X, before the settings daemon
// gives X clients the scale. The process takes the scale when it comes, but
// mutter 48's keeps the first height for the title bar of a window framed
// before it has: on a busy machine, the program's. In a user's session the
// scale has long been given when the first program starts; so here the
// process is started again once it has been, which mutter does itself when
// the process ends by a signal but TERM or KILL.
bool GnomeSession::restartTitleBars()
{
    const qint64 mutter = m_compositor.compositor().processId();
    const QList<qint64> started = titleBarProcesses(mutter);
    for (qint64 pid : started)
        ::kill(pid_t(pid), SIGHUP);
    if (started.isEmpty()
        || QTest::qWaitFor(
            [&] {
                const QList<qint64> running = titleBarProcesses(mutter);
                return !running.isEmpty() && !running.contains(started.first());
            },
            testTimeoutMs))
        return true;
    m_error = QStringLiteral("mutter did not start its title bar process again");
    return false;
}

bool GnomeSession::hasName(const char *name) const
{
    return m_compositor.bus().interface()->isServiceRegistered(QLatin1String(name)).value();
}

bool GnomeSession::startService(ChildProcess &process, const QProcessEnvironment &environment,
                                const QStringList &command, const std::function<bool()> &ready)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // mutter's title bar process asks for the portal, which the bus then
    // starts itself: the one started here ends, and that one serves.
    if (process.startUntil(command, ready) || ready())
        return true;
    m_error = command.first() + QStringLiteral(" did not start");
    return false;
}
