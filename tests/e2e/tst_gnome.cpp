#include "expectedwindow.h"
#include "gnomesession.h"
#include "programonxvfb.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QTest>

#include <optional>

// The program in a GNOME session on Wayland as Debian starts one: on a
// headless mutter with its Xwayland, GNOME's settings daemon and the desktop
// portal, where the program shows its window through Xwayland and mutter
// frames it. What mutter allows on the window (_NET_WM_ALLOWED_ACTIONS) is
// what the buttons of the title bar it draws offer.
class tst_Gnome : public QObject
{
    Q_OBJECT

private slots:
    void centredWithCloseOnly_data();
    void centredWithCloseOnly();
    void sizeHolds_data();
    void sizeHolds();
    void firstKeyMovesABar();
    void closeFromTheCompositorEndsCleanly();
    void compositorDeathEndsTheProgram();
};

namespace {

// A GNOME session as Debian starts one, on one 1920 x 1080 monitor; and the
// program in it as the session starts it.
struct ProgramInGnome : GnomeSession
{
    explicit ProgramInGnome(const QByteArray &settings = {})
        : GnomeSession({1920, 1080}, 1, settings)
    { }

    bool startProgram()
    {
        program.emplace(QStringLiteral(COLOUR_EXPLORER), programEnvironment());
        return program->isShown();
    }

    std::optional<ProgramOnXvfb> program;
};

#define START_COMPOSITOR(session, ...)                                                             \
    SKIP_UNLESS_GNOME_SESSION_INSTALLED(false);                                                    \
    ProgramInGnome session {__VA_ARGS__};                                                          \
    QVERIFY2(session.isReady(), qPrintable(session.describe()))

#define START_SESSION(session, ...)                                                                \
    START_COMPOSITOR(session, __VA_ARGS__);                                                        \
    QVERIFY2(session.startProgram(), qPrintable(session.describe()))

// A keyboard of mutter's remote desktop interface: the keys as the
// compositor's own keyboard gives them (evdev codes). mutter loses the first
// key of a keyboard that it has just added, so the keyboard is made, and
// Shift tapped on it, before the program starts, as a user's keyboard has
// been in use before.
class RemoteKeyboard
{
public:
    explicit RemoteKeyboard(const QDBusConnection &bus) : m_bus(bus)
    {
        // mutter takes its names on the bus after it takes clients.
        if (!QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(service).value(); },
                             testTimeoutMs))
            return;
        const QDBusMessage session = callMutter(
            m_bus, service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
            QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession"));
        if (session.type() != QDBusMessage::ReplyMessage || session.arguments().isEmpty())
            return;
        m_session = session.arguments().constFirst().value<QDBusObjectPath>().path();
        if (callMutter(m_bus, service, m_session, sessionInterface, QStringLiteral("Start")).type()
            != QDBusMessage::ReplyMessage)
            m_session.clear();
    }

    bool isReady() const { return !m_session.isEmpty(); }

    bool press(uint keycode)
    {
        const QString notify = QStringLiteral("NotifyKeyboardKeycode");
        return callMutter(m_bus, service, m_session, sessionInterface, notify, {keycode, true})
                   .type()
            == QDBusMessage::ReplyMessage
            && callMutter(m_bus, service, m_session, sessionInterface, notify, {keycode, false})
                   .type()
            == QDBusMessage::ReplyMessage;
    }

private:
    const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
    const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
    QDBusConnection m_bus;
    QString m_session;
};

QColor centreOf(const QImage &image, const QRect &rect)
{
    return image.isNull() ? QColor() : image.pixelColor(rect.center());
}

} // namespace

void tst_Gnome::centredWithCloseOnly_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("mutter centres new windows")
        << QByteArray("[org/gnome/mutter]\ncenter-new-windows=true\n");
    QTest::newRow("mutter places new windows first fit")
        << QByteArray("[org/gnome/mutter]\ncenter-new-windows=false\n");
}

void tst_Gnome::centredWithCloseOnly()
{
    QFETCH(QByteArray, settings);
    START_SESSION(session, settings);
    ProgramOnXvfb &program = *session.program;

    QTRY_VERIFY_WITH_TIMEOUT(program.frameExtents().top() > 0, testTimeoutMs);
    QCOMPARE(program
                 .run(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), program.window(), QStringLiteral("_NET_WM_NAME")})
                 .trimmed(),
             QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Colour Explorer\""));
    const QStringList actions = program.allowedActions();
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")),
             qPrintable(actions.join(u' ')));
    for (const char *action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                               "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(action)), action);

    // mutter honours where the program puts its window, whichever way it
    // places new windows itself: centred, once the program has learnt the
    // frame's size and moved the window to match it.
    QString frameAt;
    const auto centred = [&program, &frameAt] {
        const QRect outer = program.geometry() + program.frameExtents();
        frameAt = QStringLiteral("frame at %1,%2 %3x%4")
                      .arg(outer.x())
                      .arg(outer.y())
                      .arg(outer.width())
                      .arg(outer.height());
        const QPoint offCentre = outer.center() - QRect(QPoint(), program.screenSize()).center();
        return offCentre.manhattanLength() <= 2;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(centred(), qPrintable(frameAt), testTimeoutMs);
}

void tst_Gnome::sizeHolds_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QByteArray>("secondState");
    QTest::newRow("maximize") << QByteArray("_NET_WM_STATE_MAXIMIZED_VERT")
                              << QByteArray("_NET_WM_STATE_MAXIMIZED_HORZ");
    QTest::newRow("full screen") << QByteArray("_NET_WM_STATE_FULLSCREEN") << QByteArray();
}

void tst_Gnome::sizeHolds()
{
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, secondState);
    START_SESSION(session);
    ProgramOnXvfb &program = *session.program;

    QVERIFY(program.requestState(state.constData(),
                                 secondState.isEmpty() ? nullptr : secondState.constData()));
    QTRY_VERIFY_WITH_TIMEOUT(!program.states().contains(QLatin1String(state)), testTimeoutMs);
    QCOMPARE(program.geometry().size(), clientSize);
}

void tst_Gnome::firstKeyMovesABar()
{
    START_COMPOSITOR(session);
    RemoteKeyboard keyboard(session.compositor().bus());
    QVERIFY(keyboard.isReady());
    constexpr uint keyLeftShift = 42;
    QVERIFY(keyboard.press(keyLeftShift));
    QVERIFY2(session.startProgram(), qPrintable(session.describe()));
    ProgramOnXvfb &program = *session.program;

    // The red bar has the focus and stands at 255; Left takes it to 254.
    QTRY_VERIFY_WITH_TIMEOUT(program.hasFocus(), testTimeoutMs);
    const QRect red = swatches[0].rect;
    QTRY_COMPARE_WITH_TIMEOUT(centreOf(program.grab(), red), swatchColours(startUpValues)[0],
                              testTimeoutMs);
    constexpr uint keyLeft = 105;
    QVERIFY(keyboard.press(keyLeft));
    QTRY_COMPARE_WITH_TIMEOUT(centreOf(program.grab(), red), swatchColours(startUpWith(0, 254))[0],
                              testTimeoutMs);
}

void tst_Gnome::closeFromTheCompositorEndsCleanly()
{
    START_SESSION(session);
    ProgramOnXvfb &program = *session.program;

    QVERIFY(program.requestClose());
    QTRY_VERIFY_WITH_TIMEOUT(program.program().state() == QProcess::NotRunning, testTimeoutMs);
    QCOMPARE(program.program().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.program().exitCode(), 0);
}

void tst_Gnome::compositorDeathEndsTheProgram()
{
    START_SESSION(session);
    ProgramOnXvfb &program = *session.program;
    QProcess &process = program.program();
    // GTK, which Qt's GTK platform theme starts where it is installed, would
    // end the program without a word when its own display connection breaks,
    // as often as not before Qt has said its line.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("libgtk-3"));

    session.compositor().compositor().terminate();
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, testTimeoutMs);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // Qt's own line, saying that the display went away.
    const QStringList lines
        = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().split(u'\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QLatin1String("X11")), qPrintable(lines.first()));
}

QTEST_GUILESS_MAIN(tst_Gnome)
#include "tst_gnome.moc"
