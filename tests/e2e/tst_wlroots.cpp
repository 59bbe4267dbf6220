#include "compositorsession.h"
#include "expectedwindow.h"
#include "waylandtraffic.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include <unistd.h>

// The program on wlroots' compositors, natively: sway, which tiles windows
// but floats one of a fixed size, and labwc, a stacking compositor in
// Openbox's manner, each headless and set up by the test. Both draw the
// title bar (server-side decorations): sway's has no buttons; labwc's has
// the buttons its configuration names, the same on every window. A Wayland
// window cannot place itself: sway centres a floating window on its output,
// labwc places a new window by its placement policy (centred by default).
// What the window committed is read from the program's own Wayland traffic;
// sway says where it stands over its IPC socket (swaymsg); keys come through
// the virtual keyboard protocol (wtype), labwc's actions through key
// bindings of the test's configuration.
class tst_Wlroots : public QObject
{
    Q_OBJECT

private slots:
    void floatsAtItsSize_data();
    void floatsAtItsSize();
    void sizeHolds_data();
    void sizeHolds();
    void firstKeyMovesABar_data();
    void firstKeyMovesABar();
    void closeFromTheCompositorEndsCleanly_data();
    void closeFromTheCompositorEndsCleanly();
    void compositorDeathEndsTheProgram_data();
    void compositorDeathEndsTheProgram();
};

namespace {

constexpr char sway[] = "sway";
constexpr char labwc[] = "labwc";

// labwc's actions as a user binds them to keys (wtype's arguments).
QStringList withModifier(const char *modifier, const char *key)
{
    return {QStringLiteral("-M"), QLatin1String(modifier), QStringLiteral("-k"),
            QLatin1String(key),   QStringLiteral("-m"),    QLatin1String(modifier)};
}
const QStringList fullScreenKey = withModifier("logo", "F11");
const QStringList maximizeKey = withModifier("logo", "Up");
const QStringList closeKey = withModifier("alt", "F4");

QString swayConfig()
{
    return QStringLiteral("output HEADLESS-1 resolution 1920x1080 position 0 0\n"
                          "xwayland disable\n");
}

QString labwcConfig()
{
    return QStringLiteral(R"(<?xml version="1.0"?>
<labwc_config>
  <keyboard>
    <keybind key="W-F11"><action name="ToggleFullscreen"/></keybind>
    <keybind key="W-Up"><action name="ToggleMaximize"/></keybind>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
</labwc_config>
)");
}

// sway before 1.8 will not start as root; in a user namespace of its own,
// where it is not root, it does. (A chroot allows no user namespace, and
// Debian 13's sway needs none.)
QStringList swayCommand(const QString &config)
{
    QProcess version;
    version.start(QStringLiteral("sway"), {QStringLiteral("--version")});
    version.waitForFinished(testTimeoutMs);
    const QRegularExpressionMatch release = QRegularExpression(QStringLiteral(R"((\d+)\.(\d+))"))
                                                .match(QString::fromLatin1(version.readAll()));
    const bool refusesRoot = release.captured(1).toInt() == 1 && release.captured(2).toInt() < 8;
    QStringList command;
    if (::geteuid() == 0 && refusesRoot)
        command << QStringLiteral("unshare") << QStringLiteral("--user");
    return command << QStringLiteral("sway") << QStringLiteral("--config") << config;
}

QProcessEnvironment headless()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    return environment;
}

// The compositor, headless with one output, and the program in it, whose
// Wayland traffic the session keeps.
class WlrootsSession
{
public:
    explicit WlrootsSession(const QString &compositor) : m_compositor(compositor)
    {
        const bool isSway = compositor == QLatin1String(sway);
        QFile config(
            m_configDir.filePath(isSway ? QStringLiteral("config") : QStringLiteral("rc.xml")));
        if (config.open(QIODevice::WriteOnly))
            config.write((isSway ? swayConfig() : labwcConfig()).toUtf8());
        config.close();
        const QStringList command = isSway
            ? swayCommand(config.fileName())
            : QStringList {QStringLiteral("labwc"), QStringLiteral("--config-dir"),
                           m_configDir.path()};
        // sway leaves wayland-0 free for another compositor.
        m_session = std::make_unique<CompositorSession>(command, headless(),
                                                        isSway ? QStringLiteral("wayland-1")
                                                               : QStringLiteral("wayland-0"));
    }

    CompositorSession &compositor() { return *m_session; }
    bool isSway() const { return m_compositor == QLatin1String(sway); }

    // A user's keyboard is there before the program starts: a virtual
    // keyboard that stays (wtype, sleeping), since a seat with none offers
    // the program no keyboard until one comes.
    bool startProgram()
    {
        m_keyboard.setProcessEnvironment(m_session->environment());
        m_keyboard.start(QStringLiteral("wtype"),
                         {QStringLiteral("-s"), QStringLiteral("3600000")});
        if (!m_keyboard.waitForStarted(testTimeoutMs))
            return false;
        QProcessEnvironment environment = m_session->environment();
        // On a session bus, Qt 6.8 asks the desktop portal for the desktop's
        // settings, and the portal that the bus starts for it can outlive
        // the bus, holding the test's output open; the compositors need none.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/dev/null/no-session-bus"));
        environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        program.setProcessEnvironment(environment);
        return program.startUntil({QStringLiteral(COLOUR_EXPLORER)},
                                  [this] { return shownOnWayland(traffic()); });
    }

    // Whether the window has the keyboard's focus, where the compositor's
    // key bindings act and keys go; and on sway, also stands in sway's tree.
    bool hasFocus()
    {
        return traffic().contains(
                   QRegularExpression(QStringLiteral(R"(wl_keyboard[@#]\d+\.enter\()")))
            && (!isSway() || !swayWindow().isEmpty());
    }

    // The program's Wayland traffic so far.
    const QString &traffic()
    {
        m_traffic += QString::fromLocal8Bit(program.readAllStandardError());
        return m_traffic;
    }

    // Runs a tool of the session (swaymsg, wtype) to its end; whether it
    // succeeded.
    bool run(const QString &tool, const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = m_session->environment();
        const QStringList ipc = QDir(m_session->runtimeDir())
                                    .entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        if (!ipc.isEmpty())
            environment.insert(QStringLiteral("SWAYSOCK"),
                               QDir(m_session->runtimeDir()).filePath(ipc.first()));
        process.setProcessEnvironment(environment);
        process.start(tool, arguments);
        const bool ran = process.waitForFinished(testTimeoutMs)
            && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        m_toolOutput = process.readAll();
        return ran;
    }

    // The program's window in sway's tree; empty while sway has none.
    QJsonObject swayWindow()
    {
        if (!run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")}))
            return {};
        QList<QJsonObject> nodes {QJsonDocument::fromJson(m_toolOutput).object()};
        while (!nodes.isEmpty()) {
            const QJsonObject node = nodes.takeFirst();
            if (node.value(QLatin1String("name")).toString() == QLatin1String(windowTitle))
                return node;
            for (const char *children : {"nodes", "floating_nodes"}) {
                for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
                    nodes << child.toObject();
            }
        }
        return {};
    }

    // Asks sway to do a command on the program's window.
    bool swaymsg(const QString &command)
    {
        return run(QStringLiteral("swaymsg"),
                   {QStringLiteral(R"([title="%1"] %2)").arg(QLatin1String(windowTitle), command)});
    }

    ChildProcess program;

private:
    QString m_compositor;
    QTemporaryDir m_configDir;
    std::unique_ptr<CompositorSession> m_session;
    ChildProcess m_keyboard;
    QString m_traffic;
    QByteArray m_toolOutput;
};

QRect rect(const QJsonObject &node, const char *name)
{
    const QJsonObject r = node.value(QLatin1String(name)).toObject();
    return QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                 r.value(QLatin1String("width")).toInt(), r.value(QLatin1String("height")).toInt());
}

QString described(const QJsonObject &node)
{
    return QString::fromUtf8(QJsonDocument(node).toJson(QJsonDocument::Compact));
}

void addCompositors()
{
    QTest::addColumn<QString>("compositor");
    QTest::newRow(sway) << QString::fromLatin1(sway);
    QTest::newRow(labwc) << QString::fromLatin1(labwc);
}

#define START_COMPOSITOR(session)                                                                  \
    QFETCH(QString, compositor);                                                                   \
    if (QStandardPaths::findExecutable(compositor).isEmpty()) {                                    \
        QVERIFY2(qEnvironmentVariableIsEmpty("CI") || compositor == QLatin1String(labwc),          \
                 "sway is missing");                                                               \
        QSKIP("the compositor is not installed");                                                  \
    }                                                                                              \
    WlrootsSession session(compositor);                                                            \
    QVERIFY2(session.compositor().isRunning(), qPrintable(session.compositor().why()))

#define START_SESSION(session)                                                                     \
    START_COMPOSITOR(session);                                                                     \
    QVERIFY2(session.startProgram(), qPrintable(session.compositor().log().right(3000)))

} // namespace

void tst_Wlroots::floatsAtItsSize_data()
{
    addCompositors();
}

void tst_Wlroots::floatsAtItsSize()
{
    START_SESSION(session);

    QVERIFY2(session.traffic().contains(QLatin1String(".set_min_size(804, 524)")),
             qPrintable(session.traffic()));
    QVERIFY2(session.traffic().contains(QLatin1String(".set_max_size(804, 524)")),
             qPrintable(session.traffic()));
    if (session.isSway()) {
        QJsonObject window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = session.swayWindow()).isEmpty(), testTimeoutMs);
        QCOMPARE(window.value(QLatin1String("type")).toString(), QStringLiteral("floating_con"));
        QCOMPARE(rect(window, "window_rect").size(), clientSize);
        const QPoint offCentre = rect(window, "rect").center() - QRect(0, 0, 1920, 1080).center();
        QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(described(window)));
    }
    const QStringList others = commitsOfAnotherSize(session.traffic(), clientSize);
    QVERIFY2(others.isEmpty(), qPrintable(others.join(u'\n')));
}

void tst_Wlroots::sizeHolds_data()
{
    QTest::addColumn<QString>("compositor");
    // A command to sway, or the keys of a labwc action.
    QTest::addColumn<QString>("swayCommand");
    QTest::addColumn<QStringList>("keys");
    // Whether the compositor gives the window its own size back: a tile
    // keeps its size, and sway shows the window in it at its own.
    QTest::addColumn<bool>("givesItBack");
    QTest::newRow("sway full screen")
        << QString::fromLatin1(sway) << QStringLiteral("fullscreen enable") << QStringList()
        << true;
    QTest::newRow("sway tiled") << QString::fromLatin1(sway) << QStringLiteral("floating disable")
                                << QStringList() << false;
    QTest::newRow("labwc full screen")
        << QString::fromLatin1(labwc) << QString() << fullScreenKey << true;
    QTest::newRow("labwc maximize")
        << QString::fromLatin1(labwc) << QString() << maximizeKey << true;
}

// Whatever size the compositor asks for, the window keeps its own: it never
// commits a buffer or a window geometry of another size, and where the
// request is undone the compositor ends with the window at its size, in no
// state that the request set.
void tst_Wlroots::sizeHolds()
{
    QFETCH(QString, swayCommand);
    QFETCH(QStringList, keys);
    QFETCH(bool, givesItBack);
    START_SESSION(session);
    QTRY_VERIFY_WITH_TIMEOUT(session.hasFocus(), testTimeoutMs);
    const qsizetype beforeRequest = session.traffic().size();

    if (session.isSway())
        QVERIFY(session.swaymsg(swayCommand));
    else
        QVERIFY(session.run(QStringLiteral("wtype"), keys));

    QTRY_VERIFY2_WITH_TIMEOUT(
        givesItBack ? grantTakenBack(session.traffic(), beforeRequest, clientSize)
                    : grantTaken(session.traffic(), beforeRequest, clientSize),
        qPrintable(session.traffic().mid(beforeRequest).left(6000)), testTimeoutMs);
    if (session.isSway()) {
        QJsonObject window;
        const auto settled = [&] {
            window = session.swayWindow();
            const bool floating
                = window.value(QLatin1String("type")).toString() == QLatin1String("floating_con");
            return window.value(QLatin1String("fullscreen_mode")).toInt() == 0
                && rect(window, "geometry").size() == clientSize
                && (!givesItBack || (floating && rect(window, "window_rect").size() == clientSize));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(settled(), qPrintable(described(window)), testTimeoutMs);
    }
    // A sway tile shows the window at its own size before the window has
    // drawn at the tile's. Whatever the window drew for the configure it
    // acknowledged, it has committed by the time it has drawn what a later
    // key changed.
    const qsizetype beforeKey = session.traffic().size();
    QVERIFY(session.run(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("Left")}));
    QTRY_VERIFY_WITH_TIMEOUT(repaintedAfterKey(session.traffic(), beforeKey, swatches[0].rect),
                             testTimeoutMs);
    const QStringList others = commitsOfAnotherSize(session.traffic(), clientSize);
    QVERIFY2(others.isEmpty(), qPrintable(others.join(u'\n')));
}

void tst_Wlroots::firstKeyMovesABar_data()
{
    addCompositors();
}

// The red bar has the focus and stands at 255: Left takes it to 254, and
// the red swatch shows the new value.
void tst_Wlroots::firstKeyMovesABar()
{
    START_SESSION(session);
    QTRY_VERIFY_WITH_TIMEOUT(session.hasFocus(), testTimeoutMs);
    const qsizetype beforeKey = session.traffic().size();
    QVERIFY(session.run(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("Left")}));
    QTRY_VERIFY2_WITH_TIMEOUT(repaintedAfterKey(session.traffic(), beforeKey, swatches[0].rect),
                              qPrintable(session.traffic().mid(beforeKey).left(6000)),
                              testTimeoutMs);
}

void tst_Wlroots::closeFromTheCompositorEndsCleanly_data()
{
    addCompositors();
}

// sway's kill command, labwc's Close action: the window closes and the
// program ends with status 0. (The program may end before the tool does.)
void tst_Wlroots::closeFromTheCompositorEndsCleanly()
{
    START_SESSION(session);
    QTRY_VERIFY_WITH_TIMEOUT(session.hasFocus(), testTimeoutMs);
    if (session.isSway())
        session.swaymsg(QStringLiteral("kill"));
    else
        session.run(QStringLiteral("wtype"), closeKey);
    QTRY_VERIFY2_WITH_TIMEOUT(session.program.state() == QProcess::NotRunning,
                              qPrintable(session.traffic().right(3000)), testTimeoutMs);
    QCOMPARE(session.program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.program.exitCode(), 0);
}

void tst_Wlroots::compositorDeathEndsTheProgram_data()
{
    addCompositors();
}

void tst_Wlroots::compositorDeathEndsTheProgram()
{
    START_SESSION(session);
    const qsizetype beforeDeath = session.traffic().size();

    session.compositor().compositor().terminate();
    QTRY_VERIFY_WITH_TIMEOUT(session.program.state() == QProcess::NotRunning, testTimeoutMs);
    QCOMPARE(session.program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.program.exitCode(), 1);
    // Qt's own line, saying that the display went away, after the traffic.
    const QStringList said = session.traffic().mid(beforeDeath).trimmed().split(u'\n');
    QStringList lines;
    for (const QString &line : said) {
        if (!line.startsWith(u'['))
            lines << line;
    }
    QVERIFY2(lines.size() == 1 && lines.first().contains(QLatin1String("Wayland")),
             qPrintable(said.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_Wlroots)
#include "tst_wlroots.moc"
