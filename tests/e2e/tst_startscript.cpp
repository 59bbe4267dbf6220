#include "expectedwindow.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The start command on a machine with no display: it builds the program in
// Release, shows the window on a virtual display of its own, and leaves a
// screenshot of the window whose path it prints last. It builds in a folder
// of this test's build, and leaves the source tree alone.
class tst_StartScript : public QObject
{
    Q_OBJECT

private slots:
    void screenshotWithoutDisplay();
};

void tst_StartScript::screenshotWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));

    // The script installs what is missing, but the test command has installed
    // everything first; should the script still reach for apt-get, it fails.
    QTemporaryDir noInstall;
    QVERIFY(noInstall.isValid());
    for (const char *tool : {"apt-get", "sudo"}) {
        QFile tripwire(noInstall.filePath(QLatin1String(tool)));
        QVERIFY(tripwire.open(QIODevice::WriteOnly));
        tripwire.write("#!/bin/sh\necho \"$0 $*: a test installs nothing\" >&2\nexit 1\n");
        QVERIFY(tripwire.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    environment.insert(QStringLiteral("PATH"),
                       noInstall.path() + u':' + environment.value(QStringLiteral("PATH")));

    // Whole seconds, as a file system may keep its times.
    const QDateTime started = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    QProcess start;
    start.setProcessEnvironment(environment);
    start.setWorkingDirectory(QStringLiteral(SOURCE_DIR));
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(QStringLiteral("scripts/start.sh"), {QStringLiteral(BUILD_DIR)});
    // The first run builds the whole program.
    QVERIFY(start.waitForFinished(15 * 60 * 1000));
    QCOMPARE(start.exitStatus(), QProcess::NormalExit);
    QCOMPARE(start.exitCode(), 0);

    const QString output = QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed();
    const QString path = output.section(QLatin1Char('\n'), -1);
    QVERIFY2(path.startsWith(QLatin1String(BUILD_DIR "/")) && path.endsWith(QLatin1String(".png")),
             qPrintable(output));
    QVERIFY2(QFileInfo(path).lastModified() >= started, "the screenshot is an old one");
    const QImage screenshot(path);
    QCOMPARE(screenshot.size(), clientSize);
    QCOMPARE(shownSwatches(screenshot), expectedSwatches(startUpValues));
}

QTEST_GUILESS_MAIN(tst_StartScript)
#include "tst_startscript.moc"
