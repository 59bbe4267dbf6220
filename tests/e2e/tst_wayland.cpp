#include "compositorsession.h"
#include "waylandtraffic.h"

#include <QTest>

#include <memory>
#include <utility>

// The program on Wayland: natively on a headless weston, where the requests
// it makes (WAYLAND_DEBUG) show a window of one fixed size. Qt takes Wayland
// over an X display set beside it, whatever the kind of session; in a GNOME
// session the program asks for X first, and falls back to Wayland when that
// X display cannot be reached.
class tst_Wayland : public QObject
{
    Q_OBJECT

private slots:
    void fixedSizeOnWeston_data();
    void fixedSizeOnWeston();
    void gnomeSessionGoesThroughX_data();
    void gnomeSessionGoesThroughX();
};

namespace {

std::unique_ptr<CompositorSession> startWeston()
{
    return std::make_unique<CompositorSession>(
        QStringList {QStringLiteral("weston"), QStringLiteral("--backend=headless-backend.so"),
                     QStringLiteral("--socket=") + CompositorSession::socketName(),
                     QStringLiteral("--width=1920"), QStringLiteral("--height=1080"),
                     QStringLiteral("--idle-time=0")});
}

} // namespace

void tst_Wayland::fixedSizeOnWeston_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("desktop");

    // An X display that is not there: the program would end were it the only
    // one tried.
    const QString x = QStringLiteral(":4093");
    QTest::newRow("Wayland display only") << QString() << QString() << QString();
    QTest::newRow("X display too") << x << QString() << QString();
    QTest::newRow("X display too, X session") << x << QStringLiteral("x11") << QString();
    QTest::newRow("X display too, X session on GNOME")
        << x << QStringLiteral("x11") << QStringLiteral("GNOME");
}

void tst_Wayland::fixedSizeOnWeston()
{
    QFETCH(QString, display);
    QFETCH(QString, sessionType);
    QFETCH(QString, desktop);

    const std::unique_ptr<CompositorSession> westonSession = startWeston();
    CompositorSession &weston = *westonSession;
    QVERIFY2(weston.isRunning(), qPrintable(weston.why()));

    ChildProcess program;
    QProcessEnvironment debug = weston.environment();
    debug.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
    const std::pair<const char *, QString> session[] = {
        {"DISPLAY", display}, {"XDG_SESSION_TYPE", sessionType}, {"XDG_CURRENT_DESKTOP", desktop}};
    for (const auto &[name, value] : session) {
        if (!value.isEmpty())
            debug.insert(QString::fromLatin1(name), value);
    }
    program.setProcessEnvironment(debug);
    QString requests;
    const auto shown = [&] {
        requests += QString::fromLocal8Bit(program.readAllStandardError());
        return shownOnWayland(requests);
    };
    QVERIFY2(program.startUntil({QStringLiteral(COLOUR_EXPLORER)}, shown),
             qPrintable(program.errorString() + requests.right(2000)));
    QVERIFY2(requests.contains(QLatin1String(".set_min_size(804, 524)")), qPrintable(requests));
    QVERIFY2(requests.contains(QLatin1String(".set_max_size(804, 524)")), qPrintable(requests));
    QVERIFY2(!requests.contains(QLatin1String("set_maximized")), qPrintable(requests));
    QVERIFY2(!requests.contains(QLatin1String("set_fullscreen")), qPrintable(requests));
}

void tst_Wayland::gnomeSessionGoesThroughX_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("throughX");

    QTest::newRow("GNOME") << QStringLiteral("GNOME") << true;
    QTest::newRow("Ubuntu's GNOME") << QStringLiteral("ubuntu:GNOME") << true;
    QTest::newRow("GNOME Classic") << QStringLiteral("GNOME-Classic:GNOME") << true;
    QTest::newRow("KDE") << QStringLiteral("KDE") << false;
    QTest::newRow("a desktop named after GNOME") << QStringLiteral("GNOMEish") << false;
}

// A Wayland session with an X display that can be reached beside it (an
// Xvfb here): in a GNOME session, whatever else its desktop list names, the
// window is an X window; in any other session, a Wayland one.
void tst_Wayland::gnomeSessionGoesThroughX()
{
    QFETCH(QString, desktop);
    QFETCH(bool, throughX);

    const std::unique_ptr<CompositorSession> weston = startWeston();
    QVERIFY2(weston->isRunning(), qPrintable(weston->why()));
    ChildProcess xvfb;
    const QString display = startXServer(xvfb);
    QVERIFY(!display.isEmpty());

    QProcessEnvironment environment = weston->environment();
    environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    ChildProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(COLOUR_EXPLORER), {});
    QVERIFY(program.waitForStarted(testTimeoutMs));

    // The window mapped on the X display, as the X server knows it.
    QProcess search;
    search.setProcessEnvironment(environment);
    QString requests;
    const auto shown = [&] {
        requests += QString::fromLocal8Bit(program.readAllStandardError());
        if (!throughX)
            return shownOnWayland(requests);
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(program.processId())});
        return search.waitForFinished(testTimeoutMs) && search.exitCode() == 0;
    };
    QVERIFY2(QTest::qWaitFor(shown, testTimeoutMs), qPrintable(requests.right(2000)));
    if (throughX) {
        QVERIFY(program.state() == QProcess::Running);
        QVERIFY2(!requests.contains(QLatin1String("xdg_wm_base")), qPrintable(requests));
    }
}

QTEST_GUILESS_MAIN(tst_Wayland)
#include "tst_wayland.moc"
