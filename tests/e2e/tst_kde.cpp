#include "compositorsession.h"
#include "expectedwindow.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

// The program in a KDE Plasma session on Wayland: natively on a headless
// kwin_wayland, which draws the title bar (server-side decorations). What
// the window offers and where it stands is what KWin itself reports to a
// KWin script; keys come through KWin's fake input protocol and what the
// window shows through its screenshot interface.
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

constexpr int timeoutMs = 20000;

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
    // The screenshot and fake input interfaces are for the test's own
    // clients; the scripts' print() goes to KWin's log.
    environment.insert(QStringLiteral("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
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
    {
        program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }
    ~KdeSession()
    {
        if (program.state() == QProcess::NotRunning)
            return;
        program.terminate();
        if (!program.waitForFinished(timeoutMs)) {
            program.kill();
            program.waitForFinished();
        }
    }

    bool startProgram()
    {
        QProcessEnvironment environment = compositor.environment();
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        program.start(QStringLiteral(COLOUR_EXPLORER), {});
        return program.waitForStarted(timeoutMs)
            && QTest::qWaitFor([this] { return !window().isEmpty(); }, timeoutMs);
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
    closeable: window.closeable, resizeable: window.resizeable, noBorder: window.noBorder,
    fullScreen: window.fullScreen, active: active === window, frame: window.frameGeometry,
    area: workspace.clientArea(KWin.PlacementArea, window) } : {}));
)")
                         .arg(statements, name)
                         .toUtf8());
        script.close();
        QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                 QStringLiteral("org.kde.kwin.Scripting"), compositor.bus());
        const QDBusReply<int> loaded
            = scripting.call(QStringLiteral("loadScript"), script.fileName(), name);
        if (!loaded.isValid() || loaded.value() < 0)
            return {};
        scripting.call(QStringLiteral("start"));
        const QString marker = QStringLiteral("js: ") + name + u' ';
        if (!QTest::qWaitFor([&] { return compositor.log().contains(marker); }, timeoutMs))
            return {};
        const QString log = compositor.log();
        const qsizetype start = log.indexOf(marker) + marker.size();
        scripting.call(QStringLiteral("unloadScript"), name);
        return QJsonDocument::fromJson(log.mid(start, log.indexOf(u'\n', start) - start).toUtf8())
            .object();
    }

    QSize frameSize() { return frameOf(window()).size(); }

    static QRect frameOf(const QJsonObject &window)
    {
        const QJsonObject frame = window.value(QLatin1String("frame")).toObject();
        return QRect(frame.value(QLatin1String("x")).toInt(),
                     frame.value(QLatin1String("y")).toInt(),
                     frame.value(QLatin1String("width")).toInt(),
                     frame.value(QLatin1String("height")).toInt());
    }

    // The window's client area as KWin shows it.
    QImage grab()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        QDBusInterface screenshot(QStringLiteral("org.kde.KWin"),
                                  QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                  QStringLiteral("org.kde.KWin.ScreenShot2"), compositor.bus());
        const QDBusReply<QVariantMap> reply
            = screenshot.call(QStringLiteral("CaptureActiveWindow"),
                              QVariantMap {{QStringLiteral("include-decoration"), false},
                                           {QStringLiteral("include-cursor"), false},
                                           {QStringLiteral("native-resolution"), true}},
                              QVariant::fromValue(QDBusUnixFileDescriptor(fds[1])));
        ::close(fds[1]);
        QByteArray data;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            data.append(buffer, n);
        ::close(fds[0]);
        if (!reply.isValid())
            return {};
        const QVariantMap info = reply.value();
        const int width = info.value(QStringLiteral("width")).toInt();
        const int height = info.value(QStringLiteral("height")).toInt();
        const int stride = info.value(QStringLiteral("stride")).toInt();
        if (data.size() < qsizetype(stride) * height)
            return {};
        return QImage(reinterpret_cast<const uchar *>(data.constData()), width, height, stride,
                      QImage::Format(info.value(QStringLiteral("format")).toInt()))
            .copy();
    }

    QTemporaryDir kwinDir;
    CompositorSession compositor;
    QProcess program;

private:
    int m_scripts = 0;
};

// scripts/test.sh installs kwin_wayland, so CI never skips it.
#define START_COMPOSITOR(session)                                                                  \
    if (QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")).isEmpty()) {                \
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"), "kwin_wayland is missing");                    \
        QSKIP("kwin_wayland is not installed");                                                    \
    }                                                                                              \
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
    const QRect frame = KdeSession::frameOf(window);
    const QJsonObject area = is("area").toObject();
    const QRect workArea(
        area.value(QLatin1String("x")).toInt(), area.value(QLatin1String("y")).toInt(),
        area.value(QLatin1String("width")).toInt(), area.value(QLatin1String("height")).toInt());
    QVERIFY2((frame.center() - workArea.center()).manhattanLength() <= 2,
             qPrintable(QJsonDocument(window).toJson(QJsonDocument::Compact)));
    QCOMPARE(frame.width(), clientSize.width());
}

void tst_Kde::sizeHolds_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("maximize") << QStringLiteral("window.setMaximize(true, true);");
    QTest::newRow("full screen") << QStringLiteral("window.fullScreen = true;");
}

void tst_Kde::sizeHolds()
{
    QFETCH(QString, request);
    START_SESSION(session);
    const QSize frameSize = session.frameSize();
    QCOMPARE(frameSize.width(), clientSize.width());

    QVERIFY(!session.window(request).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!session.window().value(QLatin1String("fullScreen")).toBool()
                                 && session.frameSize() == frameSize,
                             timeoutMs);
    QCOMPARE(session.grab().size(), clientSize);
}

void tst_Kde::firstKeyMovesABar()
{
    START_COMPOSITOR(session);
    FakeKeyboard keyboard(
        QDir(session.compositor.runtimeDir()).filePath(CompositorSession::socketName()));
    QVERIFY(keyboard.isReady());
    QVERIFY2(session.startProgram(), qPrintable(session.compositor.log().right(3000)));

    // The red bar has the focus and stands at 255; Left takes it to 254.
    QTRY_VERIFY_WITH_TIMEOUT(session.window().value(QLatin1String("active")).toBool(), timeoutMs);
    const QPoint red = swatches[0].rect.center();
    QTRY_COMPARE_WITH_TIMEOUT(session.grab().pixelColor(red), swatchColours(startUpValues)[0],
                              timeoutMs);
    constexpr uint keyLeft = 105;
    QVERIFY(keyboard.press(keyLeft));
    QTRY_COMPARE_WITH_TIMEOUT(session.grab().pixelColor(red), swatchColours(startUpWith(0, 254))[0],
                              timeoutMs);
}

void tst_Kde::closeFromTheCompositorEndsCleanly()
{
    START_SESSION(session);

    QVERIFY(!session.window(QStringLiteral("window.closeWindow();")).isEmpty());
    QVERIFY(session.program.waitForFinished(timeoutMs));
    QCOMPARE(session.program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.program.exitCode(), 0);
}

void tst_Kde::compositorDeathEndsTheProgram()
{
    START_SESSION(session);

    session.compositor.compositor().terminate();
    QVERIFY(session.program.waitForFinished(timeoutMs));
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
