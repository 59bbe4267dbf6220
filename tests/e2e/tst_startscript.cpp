#include "childprocess.h"
#include "expectedwindow.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The start command on a machine with no display: it builds the program in
// Release, shows the window on a virtual display of its own, and leaves a
// screenshot of the window whose path it prints last. It builds in a folder
// of this test's build, and leaves the source tree alone. It needs no root
// and no apt where everything is installed, and where it cannot install what
// is missing, it says what to install.
class tst_StartScript : public QObject
{
    Q_OBJECT

private slots:
    void screenshotWithoutDisplay_data();
    void screenshotWithoutDisplay();
    void missingPackageIsNamed();
};

namespace {

// A PATH of the tools on this one but those given, each a link in the folder
// (made anew). The test command has installed everything first: a script
// that still reaches for apt-get or sudo finds neither.
QString pathWithout(QStringList leftOut, const QString &path)
{
    QDir folder(path);
    folder.removeRecursively();
    folder.mkpath(path);
    leftOut << QStringLiteral("apt-get") << QStringLiteral("sudo");
    for (const QString &directory : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
        for (const QFileInfo &tool :
             QDir(directory).entryInfoList(QDir::Files | QDir::Executable)) {
            if (!leftOut.contains(tool.fileName()))
                QFile::link(tool.absoluteFilePath(), folder.filePath(tool.fileName()));
        }
    }
    return path;
}

// The build keeps the paths of the tools it found (CMake's cache), so every
// run of the script finds them in the same folder.
const QString tools = QStringLiteral(BUILD_DIR "-path");

} // namespace

void tst_StartScript::screenshotWithoutDisplay_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("leftOut");

    // The first row builds the whole program.
    QTest::newRow("Debian") << QString() << QStringList();
    // The virtual display is an X server, whatever QT_QPA_PLATFORM says.
    QTest::newRow("Wayland asked for") << QStringLiteral("wayland") << QStringList();
    QTest::newRow("no dpkg") << QString()
                             << QStringList {QStringLiteral("dpkg"), QStringLiteral("dpkg-query")};
}

void tst_StartScript::screenshotWithoutDisplay()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, leftOut);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("PATH"), pathWithout(leftOut, tools));

    // Whole seconds, as a file system may keep its times.
    const QDateTime started = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    QProcess start;
    start.setProcessEnvironment(environment);
    start.setWorkingDirectory(QStringLiteral(SOURCE_DIR));
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(QStringLiteral("scripts/start.sh"), {QStringLiteral(BUILD_DIR)});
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

// Where a package is missing and nothing can install it, the scripts name it
// and the command that installs it, and stop.
void tst_StartScript::missingPackageIsNamed()
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), pathWithout({}, tools));
    script.setProcessEnvironment(environment);
    script.setWorkingDirectory(QStringLiteral(SOURCE_DIR));
    script.start(QStringLiteral("bash"),
                 {QStringLiteral("-c"),
                  QStringLiteral("source scripts/packages.sh && need_packages bash "
                                 "colour-explorer-no-such-package")});
    QVERIFY(script.waitForFinished(testTimeoutMs));
    QCOMPARE(script.exitCode(), 1);
    QCOMPARE(script.readAllStandardOutput(), QByteArray());
    QCOMPARE(script.readAllStandardError(),
             QByteArray("Missing Debian packages: colour-explorer-no-such-package; install them as "
                        "root with:\n    apt-get install colour-explorer-no-such-package\n"));
}

QTEST_GUILESS_MAIN(tst_StartScript)
#include "tst_startscript.moc"
