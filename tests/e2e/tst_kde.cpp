#include "compositorsession.h"
#include "expectedwindow.h"
#include "waylandtraffic.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

// The program in a KDE Plasma session on Wayland: natively on a headless
// kwin_wayland, which draws the title bar (server-side decorations). What
// the window offers and where it stands is what KWin itself reports to a
// KWin script; keys come through KWin's fake input protocol.
class tst_Kde : public QObject
{
    Q_OBJECT

private slots:
    void titleBarHasNoMaximize();
    void sizeHolds_data();
    void sizeHolds();
    void firstKeyMovesABar();
    void closeFromTheCompositorEndsCleanly();
    void compositorDeathEndsTheProgram();
};

namespace {

// kwin_wayland carries a file capability that a container may refuse to
// grant, which would stop it from starting; a copy without it runs.
QString kwinCopy(const QTemporaryDir &dir)
{
    const QString copy = dir.filePath(QStringLiteral("kwin_wayland"));
    QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), copy);
    return copy;
}

QProcessEnvironment kwinEnvironment()
{
    QProcessEnvironment environment;
    // The fake input interface is for the test's own client; the scripts'
    // print() goes to KWin's log.
    environment.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kwin_scripting=true"));
    return environment;
}

// A keyboard of KWin's fake input protocol, as a Wayland client of its own.
class FakeKeyboard
{
public:
    explicit FakeKeyboard(const QString &socket)
        : m_display(wl_display_connect(socket.toLocal8Bit().constData()))
    {
        if (!m_display)
            return;
        static const wl_registry_listener listener = {
            .global =
                [](void *data, wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version) {
                    if (qstrcmp(interface, org_kde_kwin_fake_input_interface.name) == 0
                        && version >= 4) {
                        *static_cast<org_kde_kwin_fake_input **>(data)
                            = static_cast<org_kde_kwin_fake_input *>(wl_registry_bind(
                                registry, name, &org_kde_kwin_fake_input_interface, 4));
                    }
                },
            .global_remove = [](void *, wl_registry *, uint32_t) {},
        };
        m_registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(m_registry, &listener, &m_fakeInput);
        wl_display_roundtrip(m_display);
        if (m_fakeInput) {
            org_kde_kwin_fake_input_authenticate(m_fakeInput, "tst_kde", "types keys");
            wl_display_roundtrip(m_display);
        }
    }
    ~FakeKeyboard()
    {
        if (m_fakeInput)
            org_kde_kwin_fake_input_destroy(m_fakeInput);
        if (m_registry)
            wl_registry_destroy(m_registry);
        if (m_display)
            wl_display_disconnect(m_display);
    }
    FakeKeyboard(const FakeKeyboard &) = delete;
    FakeKeyboard &operator=(const FakeKeyboard &) = delete;

    bool isReady() const { return m_fakeInput; }

    // An evdev key code, pressed and released.
    bool press(uint32_t keycode)
    {
        org_kde_kwin_fake_input_keyboard_key(m_fakeInput, keycode, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(m_fakeInput, keycode, WL_KEYBOARD_KEY_STATE_RELEASED);
        return wl_display_roundtrip(m_display) >= 0;
    }

private:
    wl_display *m_display;
    wl_registry *m_registry = nullptr;
    org_kde_kwin_fake_input *m_fakeInput = nullptr;
};

// kwin_wayland as Plasma runs it, on one 1920 x 1080 output, and the
// program in it as a Plasma session starts it.
struct KdeSession
{
    KdeSession()
        : compositor({kwinCopy(kwinDir), QStringLiteral("--virtual"), QStringLiteral("--width"),
                      QStringLiteral("1920"), QStringLiteral("--height"), QStringLiteral("1080"),
                      QStringLiteral("--socket"), CompositorSession::socketName()},
                     kwinEnvironment())
    { }

    // With waylandDebug, the program logs its Wayland traffic to its stderr.
    bool startProgram(bool waylandDebug = false)
    {
        QProcessEnvironment environment = compositor.environment();
        if (waylandDebug)
            environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        return program.startUntil({QStringLiteral(COLOUR_EXPLORER)},
                                  [this] { return !window().isEmpty(); });
    }

    // What KWin reports about the program's window, after a script has run
    // the given statements on it (`window`); empty while it has none.
    QJsonObject window(const QString &statements = {})
    {
        const QString name = QStringLiteral("probe%1").arg(++m_scripts);
        QFile script(compositor.runtimeDir() + u'/' + name + QStringLiteral(".js"));
        if (!script.open(QIODevice::WriteOnly))
            return {};
        // KWin 5 lists "clients", KWin 6 "windows".
        script.write(QStringLiteral(R"(
const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
const window = windows.find(w => w.caption === "Colour Explorer");
if (window) {
    %1
}
const active = workspace.activeWindow || workspace.activeClient;
print("%2 " + JSON.stringify(window ? {
    maximizable: window.maximizable, minimizable: window.minimizable,
    fullScreenable: window.fullScreenable, closeable: window.closeable,
    resizeable: window.resizeable, noBorder: window.noBorder,
    fullScreen: window.fullScreen, active: active === window, frame: window.frameGeometry,
    client: window.bufferGeometry,
    area: workspace.clientArea(KWin.PlacementArea, window) } : {}));
)")
                         .arg(statements, name)
                         .toUtf8());
        script.close();
        const auto scripting = [this](const QString &method, const QVariantList &arguments) {
            QDBusMessage message = QDBusMessage::createMethodCall(
                QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                QStringLiteral("org.kde.kwin.Scripting"), method);
            message.setArguments(arguments);
            return compositor.bus().call(message);
        };
        const QDBusMessage loaded
            = scripting(QStringLiteral("loadScript"), {script.fileName(), name});
        if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().value(0).toInt() < 0)
            return {};
        scripting(QStringLiteral("start"), {});
        const QString marker = QStringLiteral("js: ") + name + u' ';
        if (!QTest::qWaitFor([&] { return compositor.log().contains(marker); }, testTimeoutMs))
            return {};
        const QString log = compositor.log();
        const qsizetype start = log.indexOf(marker) + marker.size();
        scripting(QStringLiteral("unloadScript"), {name});
        return QJsonDocument::fromJson(log.mid(start, log.indexOf(u'\n', start) - start).toUtf8())
            .object();
    }

    // A rectangle that KWin reports ("frame", "client" or "area").
    static QRect rect(const QJsonObject &window, const char *name)
    {
        const QJsonObject r = window.value(QLatin1String(name)).toObject();
        return QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                     r.value(QLatin1String("width")).toInt(),
                     r.value(QLatin1String("height")).toInt());
    }

    QTemporaryDir kwinDir;
    CompositorSession compositor;
    ChildProcess program;

private:
    int m_scripts = 0;
};

#define START_COMPOSITOR(session)                                                                  \
    SKIP_UNLESS_INSTALLED("kwin_wayland");                                                         \
    KdeSession session;                                                                            \
    QVERIFY2(session.compositor.isRunning(), qPrintable(session.compositor.why()))

#define START_SESSION(session)                                                                     \
    START_COMPOSITOR(session);                                                                     \
    QVERIFY2(session.startProgram(), qPrintable(session.compositor.log().right(3000)))

} // namespace

void tst_Kde::titleBarHasNoMaximize()
{
    START_SESSION(session);

    const QJsonObject window = session.window();
    const auto is = [&](const char *property) { return window.value(QLatin1String(property)); };
    QCOMPARE(is("noBorder"), QJsonValue(false));
    QCOMPARE(is("closeable"), QJsonValue(true));
    QCOMPARE(is("maximizable"), QJsonValue(false));
    QCOMPARE(is("resizeable"), QJsonValue(false));

    // KWin places a new window in the middle of the work area.
    const QRect frame = KdeSession::rect(window, "frame");
    QVERIFY2((frame.center() - KdeSession::rect(window, "area").center()).manhattanLength() <= 2,
             qPrintable(QJsonDocument(window).toJson(QJsonDocument::Compact)));
    QCOMPARE(KdeSession::rect(window, "client").size(), clientSize);
}

void tst_Kde::sizeHolds_data()
{
    QTest::addColumn<QString>("request");
    // The property in which KWin says whether it grants the request at all.
    QTest::addColumn<QString>("grantable");
    QTest::newRow("maximize") << QStringLiteral("window.setMaximize(true, true);")
                              << QStringLiteral("maximizable");
    QTest::newRow("full screen") << QStringLiteral("window.fullScreen = true;")
                                 << QStringLiteral("fullScreenable");
}

// KWin shows a state that it grants only once the program has taken up the
// configure event that grants it, and the window as it was again only once
// the program has taken up the one that answers its undo: soon after the
// request, KWin still shows the window as it was before. So the test first
// waits for the program's Wayland traffic to show both, then for KWin to
// show the window at its size.
void tst_Kde::sizeHolds()
{
    QFETCH(QString, request);
    QFETCH(QString, grantable);
    START_COMPOSITOR(session);
    QVERIFY2(session.startProgram(true), qPrintable(session.compositor.log().right(3000)));
    const auto client = [&session] { return KdeSession::rect(session.window(), "client"); };
    QCOMPARE(client().size(), clientSize);
    QString traffic;
    const auto more = [&] {
        traffic += QString::fromLocal8Bit(session.program.readAllStandardError());
        return traffic;
    };
    const qsizetype beforeRequest = more().size();

    const QJsonObject requested = session.window(request);
    QVERIFY(!requested.isEmpty());
    // What KWin would not grant the window, it refuses outright: nothing changes.
    if (!requested.value(grantable).toBool()) {
        QVERIFY(!session.window().value(QLatin1String("fullScreen")).toBool());
        QCOMPARE(client().size(), clientSize);
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(grantTakenBack(more(), beforeRequest, clientSize),
                              qPrintable(traffic.mid(beforeRequest).left(6000)), testTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!session.window().value(QLatin1String("fullScreen")).toBool()
                                 && client().size() == clientSize,
                             testTimeoutMs);
    const QStringList larger = commitsOfAnotherSize(more(), clientSize);
    QVERIFY2(larger.isEmpty(), qPrintable(larger.join(u'\n')));
}

// KWin's headless output cannot take screenshots where it paints without
// OpenGL (KWin 6), so the program's own Wayland traffic tells what a key did:
// the key event, then the area that the window repaints in answer. (Newer
// libwayland writes "wl_keyboard#18" where older writes "wl_keyboard@18".)
void tst_Kde::firstKeyMovesABar()
{
    START_COMPOSITOR(session);
    FakeKeyboard keyboard(
        QDir(session.compositor.runtimeDir()).filePath(CompositorSession::socketName()));
    QVERIFY(keyboard.isReady());
    QVERIFY2(session.startProgram(true), qPrintable(session.compositor.log().right(3000)));
    QString traffic;
    const auto more = [&] {
        traffic += QString::fromLocal8Bit(session.program.readAllStandardError());
        return traffic;
    };

    QTRY_VERIFY_WITH_TIMEOUT(session.window().value(QLatin1String("active")).toBool(),
                             testTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        more().contains(QRegularExpression(QStringLiteral(R"(wl_keyboard[@#]\d+\.enter\()"))),
        testTimeoutMs);
    const qsizetype beforeKey = traffic.size();
    constexpr uint keyLeft = 105;
    QVERIFY(keyboard.press(keyLeft));

    // The red bar has the focus and stands at 255: Left takes it to 254, and
    // the red swatch shows the new value.
    const auto redRepainted
        = [&] { return repaintedAfterKey(more(), beforeKey, swatches[0].rect); };
    QTRY_VERIFY2_WITH_TIMEOUT(redRepainted(), qPrintable(traffic.mid(beforeKey).left(6000)),
                              testTimeoutMs);
}

// The program may end while the test still waits on KWin's answer, and
// QProcess::waitForFinished() fails on a process that has already finished:
// the tests wait on the process's state instead.
void tst_Kde::closeFromTheCompositorEndsCleanly()
{
    START_SESSION(session);

    QVERIFY(!session.window(QStringLiteral("window.closeWindow();")).isEmpty());
    // What the program and KWin said, should the program not end as it must;
    // while it runs, also where its threads are, and whether KWin still
    // answers and has its window.
    QString said;
    const auto whatWasSaid = [&] {
        said += QString::fromLocal8Bit(session.program.readAllStandardError());
        QString running;
        if (session.program.state() != QProcess::NotRunning) {
            running = QStringLiteral("\nThe program's threads:\n") + session.program.threadStates()
                + QStringLiteral("KWin now: ")
                + QString::fromUtf8(QJsonDocument(session.window()).toJson(QJsonDocument::Compact));
        }
        return (said + running + QStringLiteral("\nKWin: ") + session.compositor.log().right(3000))
            .toLocal8Bit();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(session.program.state() == QProcess::NotRunning,
                              whatWasSaid().constData(), testTimeoutMs);
    QVERIFY2(session.program.exitStatus() == QProcess::NormalExit
                 && session.program.exitCode() == 0,
             whatWasSaid().constData());
}

void tst_Kde::compositorDeathEndsTheProgram()
{
    START_SESSION(session);

    session.compositor.compositor().terminate();
    QTRY_VERIFY_WITH_TIMEOUT(session.program.state() == QProcess::NotRunning, testTimeoutMs);
    QCOMPARE(session.program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.program.exitCode(), 1);
    // Qt's own line, saying that the display went away.
    const QStringList lines
        = QString::fromLocal8Bit(session.program.readAllStandardError()).trimmed().split(u'\n');
    QVERIFY2(lines.size() == 1 && lines.first().contains(QLatin1String("Wayland")),
             qPrintable(lines.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_Kde)
#include "tst_kde.moc"
