#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/prctl.h>

#include <csignal>
#include <utility>

// The program on Wayland: natively on a headless weston, where the requests
// it makes (WAYLAND_DEBUG) show a window of one fixed size. Qt takes Wayland
// over an X display set beside it, whatever the kind of session.
class tst_Wayland : public QObject
{
    Q_OBJECT

private slots:
    void fixedSizeOnWeston_data();
    void fixedSizeOnWeston();
};

namespace {

// A process that ends with the test, however the test ends.
class ChildProcess : public QProcess
{
public:
    ChildProcess()
    {
        setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }
    ~ChildProcess() override
    {
        if (state() == NotRunning)
            return;
        terminate();
        if (!waitForFinished(20000)) {
            kill();
            waitForFinished();
        }
    }
};

// The program's environment for a Wayland display only.
QProcessEnvironment waylandOnly(const QString &runtimeDir, const QString &socket)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    return environment;
}

const QString socketName = QStringLiteral("colour-explorer-test");

} // namespace

void tst_Wayland::fixedSizeOnWeston_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("desktop");

    // An X display that is not there: the program would end, were it used.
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

    QTemporaryDir runtimeDir;
    QVERIFY(runtimeDir.isValid());
    QVERIFY(QFile::setPermissions(runtimeDir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QProcessEnvironment environment = waylandOnly(runtimeDir.path(), socketName);

    ChildProcess weston;
    weston.setProcessEnvironment(environment);
    weston.setStandardOutputFile(QProcess::nullDevice());
    weston.setStandardErrorFile(QProcess::nullDevice());
    weston.start(QStringLiteral("weston"),
                 {QStringLiteral("--backend=headless-backend.so"),
                  QStringLiteral("--socket=") + socketName, QStringLiteral("--width=1920"),
                  QStringLiteral("--height=1080"), QStringLiteral("--idle-time=0"),
                  QStringLiteral("--log=") + runtimeDir.filePath(QStringLiteral("weston.log"))});
    QVERIFY2(weston.waitForStarted(), qPrintable(weston.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtimeDir.filePath(socketName)), 20000);

    ChildProcess program;
    QProcessEnvironment debug = environment;
    debug.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
    const std::pair<const char *, QString> session[] = {
        {"DISPLAY", display}, {"XDG_SESSION_TYPE", sessionType}, {"XDG_CURRENT_DESKTOP", desktop}};
    for (const auto &[name, value] : session) {
        if (!value.isEmpty())
            debug.insert(QString::fromLatin1(name), value);
    }
    program.setProcessEnvironment(debug);
    program.start(QStringLiteral(COLOUR_EXPLORER), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    // The window is shown once a buffer is attached after the compositor's
    // first configure has been acknowledged.
    QString requests;
    const auto shown = [&] {
        requests += QString::fromLocal8Bit(program.readAllStandardError());
        const qsizetype acknowledged = requests.indexOf(QLatin1String("ack_configure("));
        return acknowledged >= 0
            && requests.indexOf(QLatin1String("attach(wl_buffer"), acknowledged) >= 0;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(shown() || program.state() == QProcess::NotRunning,
                              qPrintable(requests.right(2000)), 20000);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY2(requests.contains(QLatin1String(".set_min_size(804, 524)")), qPrintable(requests));
    QVERIFY2(requests.contains(QLatin1String(".set_max_size(804, 524)")), qPrintable(requests));
    QVERIFY2(!requests.contains(QLatin1String("set_maximized")), qPrintable(requests));
    QVERIFY2(!requests.contains(QLatin1String("set_fullscreen")), qPrintable(requests));
}

QTEST_GUILESS_MAIN(tst_Wayland)
#include "tst_wayland.moc"
