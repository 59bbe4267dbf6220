#include "childprocess.h"
#include "desktopbus.h"
#include "gnomeplatform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What the program makes of the desktop's answers on the session bus, asked
// of a service of the test's own (as mutter and the desktop portal answer,
// or as a broken or hostile one might) on a bus of the test's own, and the
// platform it then chooses in a GNOME session on Wayland. Whatever the
// answer, the call returns within its timeout, reads nothing it should not
// (the sanitizer build checks that), and anything but a well-formed answer
// that mutter would scale the window up and that the title bar has a close
// button leaves the window on Xwayland.
class tst_DesktopBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();

private:
    QTemporaryDir m_dir;
    ChildProcess m_bus;
};

namespace {

// Its own bus: only the test's service is on it, and nothing is started
// for a name that no one owns.
constexpr const char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// How long each call may take at most, as desktopbus.h says, and as much
// again for a machine busy with other tests; the service's late answers
// come far later.
constexpr qint64 mutterLimitMs = 1000 + 5000;
constexpr qint64 portalLimitMs = 3000 + 5000;

} // namespace

void tst_DesktopBus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QByteArray(busConfig).replace("%1", m_dir.path().toLocal8Bit()));
    config.close();
    m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString address = m_bus.startForFirstLine(
        {QStringLiteral("dbus-daemon"), QStringLiteral("--config-file=") + config.fileName(),
         QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(!address.isEmpty());
    // libdbus reads the address once, at the first call.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
}

void tst_DesktopBus::answers_data()
{
    QTest::addColumn<QString>("mutter");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("portal");
    QTest::addColumn<bool>("scalesUp");
    QTest::addColumn<bool>("offersClose");

    const QString absent = QStringLiteral("absent");
    const QString fractional = QStringLiteral("fractional");
    const QString close = QStringLiteral("close-nested");
    // clang-format off
    // As GNOME answers.
    QTest::newRow("mutter 43 at 1.25, close only")
        << fractional << absent << close << true << true;
    QTest::newRow("mutter 47 drawing X clients at 2, at 1.25")
        << fractional << QStringLiteral("2") << close << false << true;
    QTest::newRow("scale 1") << QStringLiteral("unscaled") << absent << close << false << true;
    QTest::newRow("physical layout at 2")
        << QStringLiteral("physical") << absent << close << false << true;
    QTest::newRow("a second monitor at 1.5")
        << QStringLiteral("two-monitors") << absent << close << true << true;
    QTest::newRow("a newer portal's one variant")
        << fractional << absent << QStringLiteral("close") << true << true;
    QTest::newRow("minimise and maximise, no close")
        << fractional << absent << QStringLiteral("no-close") << true << false;
    QTest::newRow("a portal without GNOME's settings")
        << fractional << absent << QStringLiteral("not-found") << true << false;
    QTest::newRow("no mutter, no portal") << absent << absent << absent << false << false;
    // As a broken or hostile service might.
    QTest::newRow("mutter: wrong type")
        << QStringLiteral("wrong-type") << absent << close << false << true;
    QTest::newRow("mutter: empty") << QStringLiteral("empty") << absent << close << false << true;
    QTest::newRow("mutter: truncated")
        << QStringLiteral("truncated") << absent << close << false << true;
    QTest::newRow("mutter: no layout mode")
        << QStringLiteral("no-layout-mode") << absent << close << false << true;
    QTest::newRow("mutter: layout mode of the wrong type")
        << QStringLiteral("layout-mode-string") << absent << close << false << true;
    QTest::newRow("mutter: layout mode 1 of the wrong type")
        << QStringLiteral("layout-mode-int32") << absent << close << false << true;
    QTest::newRow("mutter: no logical monitors")
        << QStringLiteral("no-logical-monitors") << absent << close << false << true;
    QTest::newRow("mutter: huge") << QStringLiteral("huge") << absent << close << true << true;
    QTest::newRow("mutter: slow") << QStringLiteral("slow") << absent << close << false << true;
    QTest::newRow("mutter: error") << QStringLiteral("error") << absent << close << false << true;
    QTest::newRow("mutter's X11 scale: wrong type")
        << fractional << QStringLiteral("wrong-type") << close << false << true;
    QTest::newRow("mutter's X11 scale: not in a variant")
        << fractional << QStringLiteral("not-a-variant") << close << false << true;
    QTest::newRow("mutter's X11 scale: empty")
        << fractional << QStringLiteral("empty") << close << false << true;
    QTest::newRow("mutter's X11 scale: slow")
        << fractional << QStringLiteral("slow") << close << false << true;
    QTest::newRow("mutter's X11 scale: error")
        << fractional << QStringLiteral("error") << close << false << true;
    QTest::newRow("portal: wrong type")
        << fractional << absent << QStringLiteral("wrong-type") << true << false;
    QTest::newRow("portal: empty")
        << fractional << absent << QStringLiteral("empty") << true << false;
    QTest::newRow("portal: truncated")
        << fractional << absent << QStringLiteral("truncated") << true << false;
    QTest::newRow("portal: huge") << fractional << absent << QStringLiteral("huge") << true << true;
    QTest::newRow("portal: slow") << fractional << absent << QStringLiteral("slow") << true << false;
    QTest::newRow("portal: error")
        << fractional << absent << QStringLiteral("error") << true << false;
    // clang-format on
}

void tst_DesktopBus::answers()
{
    QFETCH(QString, mutter);
    QFETCH(QString, x11);
    QFETCH(QString, portal);
    QFETCH(bool, scalesUp);
    QFETCH(bool, offersClose);

    ChildProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QCOMPARE(service.startForFirstLine({QStringLiteral(DESKTOP_SERVICE), mutter, x11, portal}),
             QStringLiteral("ready"));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(mutterScalesXWindowsUp(), scalesUp);
    QVERIFY2(clock.elapsed() < 2 * mutterLimitMs, qPrintable(QString::number(clock.elapsed())));
    clock.start();
    QCOMPARE(desktopPortalOffersClose(), offersClose);
    QVERIFY2(clock.elapsed() < portalLimitMs, qPrintable(QString::number(clock.elapsed())));

    // In a GNOME session on Wayland with an X display too.
    const std::pair<const char *, const char *> session[] = {{"DISPLAY", ":4093"},
                                                             {"WAYLAND_DISPLAY", "wayland-4093"},
                                                             {"XDG_CURRENT_DESKTOP", "GNOME"}};
    for (const auto &[name, value] : session)
        qputenv(name, value);
    qunsetenv("QT_QPA_PLATFORM");
    clock.start();
    chooseGnomePlatform();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qunsetenv("QT_QPA_PLATFORM");
    for (const auto &[name, value] : session)
        qunsetenv(name);
    QVERIFY2(clock.elapsed() < 2 * mutterLimitMs + portalLimitMs,
             qPrintable(QString::number(clock.elapsed())));
    // Qt 6.4's GNOME title bar would offer minimise and maximise: never
    // Wayland there.
    const bool wayland = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && scalesUp && offersClose;
    QCOMPARE(platform, wayland ? QByteArray("wayland;xcb") : QByteArray("xcb;wayland"));
}

QTEST_GUILESS_MAIN(tst_DesktopBus)
#include "tst_desktopbus.moc"
