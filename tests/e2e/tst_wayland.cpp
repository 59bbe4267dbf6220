#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/prctl.h>

#include <csignal>

// The program on Wayland: natively on a headless weston, where the requests
// it makes (WAYLAND_DEBUG) show a window of one fixed size.
class tst_Wayland : public QObject
{
    Q_OBJECT

private slots:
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
    for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    return environment;
}

const QString socketName = QStringLiteral("colour-explorer-test");

} // namespace

void tst_Wayland::fixedSizeOnWeston()
{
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
