#include "compositorsession.h"

#include <QTest>

#include <utility>

// The program on Wayland: natively on a headless weston, where the requests
// it makes (WAYLAND_DEBUG) show a window of one fixed size. Qt takes Wayland
// over an X display set beside it, whatever the kind of session; in a GNOME
// session, where the program asks for X first, it falls back to Wayland when
// that X display cannot be reached.
class tst_Wayland : public QObject
{
    Q_OBJECT

private slots:
    void fixedSizeOnWeston_data();
    void fixedSizeOnWeston();
};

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

    CompositorSession weston({QStringLiteral("weston"),
                              QStringLiteral("--backend=headless-backend.so"),
                              QStringLiteral("--socket=") + CompositorSession::socketName(),
                              QStringLiteral("--width=1920"), QStringLiteral("--height=1080"),
                              QStringLiteral("--idle-time=0")});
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
    // The window is shown once a buffer is attached after the compositor's
    // first configure has been acknowledged.
    QString requests;
    const auto shown = [&] {
        requests += QString::fromLocal8Bit(program.readAllStandardError());
        const qsizetype acknowledged = requests.indexOf(QLatin1String("ack_configure("));
        return acknowledged >= 0
            && requests.indexOf(QLatin1String("attach(wl_buffer"), acknowledged) >= 0;
    };
    QVERIFY2(program.startUntil({QStringLiteral(COLOUR_EXPLORER)}, shown),
             qPrintable(program.errorString() + requests.right(2000)));
    QVERIFY2(requests.contains(QLatin1String(".set_min_size(804, 524)")), qPrintable(requests));
    QVERIFY2(requests.contains(QLatin1String(".set_max_size(804, 524)")), qPrintable(requests));
    QVERIFY2(!requests.contains(QLatin1String("set_maximized")), qPrintable(requests));
    QVERIFY2(!requests.contains(QLatin1String("set_fullscreen")), qPrintable(requests));
}

QTEST_GUILESS_MAIN(tst_Wayland)
#include "tst_wayland.moc"
