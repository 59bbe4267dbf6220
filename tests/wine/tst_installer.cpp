#include "childprocess.h"
#include "expectedwindow.h"
#include "wineprefix.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

// The installer as a Windows user or administrator runs it, silently (/S),
// for the user or for everyone, under Wine in a prefix of the test's own:
// the files it installs, its Start-menu entry, its entry in the installed
// programs, the program started from where the Start-menu entry points, and
// the uninstaller, which must leave the prefix as it found it.
class tst_Installer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void installRunUninstall_data();
    void installRunUninstall();

private:
    std::unique_ptr<WinePrefix> m_prefix;
    QStringList m_zipFiles;
};

namespace {

const QString uninstallKey = QStringLiteral(
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\org.example.colourexplorer");

// Every file under a folder, by its path inside it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// What the Windows side of the prefix holds for its user and its programs:
// drive C: without Wine's own Windows folder, and without the user's
// temporary folder, where an uninstaller runs from a copy of itself that
// Windows removes at the next start.
QStringList driveC(const WinePrefix &prefix)
{
    QStringList files = filesUnder(prefix.folder() + QStringLiteral("/drive_c"));
    files.removeIf([](const QString &file) {
        return file.startsWith(QLatin1String("windows/"))
            || file.contains(QLatin1String("/AppData/Local/Temp/"));
    });
    return files;
}

// reg query's values of a key, by name; empty when the key is missing.
QMap<QString, QString> registryValues(const QString &key)
{
    QProcess reg;
    reg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reg.start(QStringLiteral("wine"), {QStringLiteral("reg"), QStringLiteral("query"), key});
    reg.waitForFinished(testTimeoutMs);
    QMap<QString, QString> values;
    static const QRegularExpression line(QStringLiteral("^\\s+(\\S+)\\s+REG_\\w+\\s+(.*)$"));
    const QString output = QString::fromLocal8Bit(reg.readAllStandardOutput()).remove(u'\r');
    for (const QString &text : output.split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            values.insert(match.captured(1), match.captured(2).trimmed());
    }
    return values;
}

// The program a shortcut starts: the local path in its link information.
QString shortcutTarget(const QString &shortcut)
{
    QFile file(shortcut);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    static const QRegularExpression path(QStringLiteral("[A-Z]:\\\\[^\\x00]*\\.exe"));
    return path.match(QString::fromLatin1(bytes)).captured(0);
}

} // namespace

void tst_Installer::initTestCase()
{
    const QString folder = QStringLiteral(WORK_FOLDER);
    m_prefix = std::make_unique<WinePrefix>(folder + QStringLiteral("/prefix"));
    QVERIFY(m_prefix->isReady());
    const QString program = unpack(QStringLiteral(WINDOWS_ZIP), folder + QStringLiteral("/zip"));
    QVERIFY(!program.isEmpty());
    m_zipFiles = filesUnder(program);
    QVERIFY(m_zipFiles.contains(QLatin1String("colour-explorer.exe")));
}

void tst_Installer::cleanup()
{
    m_prefix->endProcesses();
}

void tst_Installer::installRunUninstall_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("hive");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("startMenu");

    QTest::newRow("for the user") << QStringLiteral("/CurrentUser") << QStringLiteral("HKCU")
                                  << QStringLiteral("%LOCALAPPDATA%\\Programs\\Colour Explorer")
                                  << QStringLiteral(
                                         "%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs");
    QTest::newRow("for everyone") << QStringLiteral("/AllUsers") << QStringLiteral("HKLM")
                                  << QStringLiteral("%ProgramFiles%\\Colour Explorer")
                                  << QStringLiteral(
                                         "%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs");
}

void tst_Installer::installRunUninstall()
{
    QFETCH(QString, mode);
    QFETCH(QString, hive);
    QFETCH(QString, folder);
    QFETCH(QString, startMenu);

    ChildProcess xvfb;
    const QString display = startXServer(xvfb);
    QVERIFY(!display.isEmpty());

    const QStringList before = driveC(*m_prefix);
    QCOMPARE(m_prefix->run({QStringLiteral(WINDOWS_SETUP), QStringLiteral("/S"), mode}, display),
             0);

    // The files: the zip's, and the uninstaller.
    const QString installed = m_prefix->unixPath(m_prefix->expand(folder));
    QStringList expected = m_zipFiles;
    expected << QStringLiteral("uninstall.exe");
    expected.sort();
    QCOMPARE(filesUnder(installed), expected);

    // The entry in the installed programs.
    const QString windowsFolder = m_prefix->expand(folder);
    const QMap<QString, QString> entry = registryValues(hive + u'\\' + uninstallKey);
    QCOMPARE(entry.value(QStringLiteral("DisplayName")), QStringLiteral("Colour Explorer"));
    QCOMPARE(entry.value(QStringLiteral("DisplayVersion")), QStringLiteral("1.00"));
    QCOMPARE(entry.value(QStringLiteral("Publisher")),
             QStringLiteral("Colour Explorer maintainers"));
    QCOMPARE(entry.value(QStringLiteral("DisplayIcon")),
             windowsFolder + QStringLiteral("\\colour-explorer.exe,0"));
    QCOMPARE(entry.value(QStringLiteral("UninstallString")),
             u'"' + windowsFolder + QStringLiteral("\\uninstall.exe\""));
    QCOMPARE(entry.value(QStringLiteral("QuietUninstallString")),
             u'"' + windowsFolder + QStringLiteral("\\uninstall.exe\" /S"));

    // The Start-menu entry, and the program it starts.
    const QString shortcut
        = m_prefix->unixPath(m_prefix->expand(startMenu)) + QStringLiteral("/Colour Explorer.lnk");
    QVERIFY2(QFile::exists(shortcut), qPrintable(shortcut));
    const QString target = shortcutTarget(shortcut);
    QCOMPARE(target.toLower(), (windowsFolder + QStringLiteral("\\colour-explorer.exe")).toLower());
    m_prefix->endProcesses();
    {
        const auto session = startUnderWine(target);
        QVERIFY(session->isShown());
        QCOMPARE(session->geometry().size(), clientSize);
    }
    m_prefix->endProcesses();

    // The uninstaller as the installed programs start it. It runs from a
    // copy of itself, so it is done when every process in the prefix is.
    QCOMPARE(
        m_prefix->run({windowsFolder + QStringLiteral("\\uninstall.exe"), QStringLiteral("/S")},
                      display),
        0);
    QVERIFY(m_prefix->waitForProcesses());
    QVERIFY(registryValues(hive + u'\\' + uninstallKey).isEmpty());
    QVERIFY2(!QFile::exists(installed), qPrintable(filesUnder(installed).join(u' ')));
    QCOMPARE(driveC(*m_prefix), before);
}

QTEST_GUILESS_MAIN(tst_Installer)
#include "tst_installer.moc"
