#include "childprocess.h"
#include "expectedwindow.h"
#include "wineprefix.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

// The installer as a Windows user or administrator runs it, silently (/S),
// for the user or for everyone, under Wine in a prefix of the test's own:
// the files it installs, its Start-menu entry, its entry in the installed
// programs, the program started from where the Start-menu entry points, and
// the uninstaller, which must leave the prefix as it found it; and the icon
// that the program, the installer and the uninstaller carry.
class tst_Installer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void iconOfProgramAndInstaller_data();
    void iconOfProgramAndInstaller();
    void installRunUninstall_data();
    void installRunUninstall();

private:
    std::unique_ptr<WinePrefix> m_prefix;
    QString m_program;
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

// The program's icon as Windows needs it, image by image: each size that
// Explorer, the Start menu, the task bar and the title bar show at 100 to
// 200 %, the window's own 256-colour 32 x 32 pixels among them, and 256
// pixels compressed as a PNG.
const QStringList programIconImages = {
    QStringLiteral("16x16, 32 bits"),
    QStringLiteral("20x20, 32 bits"),
    QStringLiteral("24x24, 32 bits"),
    QStringLiteral("32x32, 32 bits"),
    QStringLiteral("32x32, 8 bits, 256 colours"),
    QStringLiteral("40x40, 32 bits"),
    QStringLiteral("48x48, 32 bits"),
    QStringLiteral("64x64, 32 bits"),
    QStringLiteral("256x256, 32 bits, PNG"),
};

// The images of a Windows program's first icon as icoutils reads them:
// wrestool takes the icon out as an .ico, icotool lists its images; whether
// an image is a PNG the .ico's own directory tells.
QStringList iconImages(const QString &program, const QString &folder)
{
    QDir().mkpath(folder);
    QProcess wrestool;
    wrestool.start(QStringLiteral("wrestool"),
                   {QStringLiteral("--extract"), QStringLiteral("--type=14"),
                    QStringLiteral("--output=") + folder, program});
    if (!wrestool.waitForFinished(testTimeoutMs) || wrestool.exitCode() != 0)
        return {QString::fromLocal8Bit(wrestool.readAllStandardError())};
    const QStringList icons
        = QDir(folder).entryList({QStringLiteral("*.ico")}, QDir::Files, QDir::Name);
    if (icons.isEmpty())
        return {};
    const QString ico = folder + u'/' + icons.first();
    QProcess icotool;
    icotool.start(QStringLiteral("icotool"), {QStringLiteral("--list"), ico});
    icotool.waitForFinished(testTimeoutMs);
    QFile file(ico);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    static const QRegularExpression entry(QStringLiteral(
        "--index=(\\d+) --width=(\\d+) --height=(\\d+) --bit-depth=(\\d+) --palette-size=(\\d+)"));
    QStringList images;
    for (const QString &line :
         QString::fromLocal8Bit(icotool.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            continue;
        QString image = QStringLiteral("%1x%2, %3 bits")
                            .arg(match.captured(2), match.captured(3), match.captured(4));
        if (match.captured(5) != u"0")
            image += QStringLiteral(", %1 colours").arg(match.captured(5));
        // The directory's entry for the image, after 6 bytes of header: its
        // data's offset is in its last 4 bytes.
        const qsizetype at = 6 + 16 * (match.captured(1).toInt() - 1) + 12;
        const quint32 offset = qFromLittleEndian<quint32>(bytes.constData() + at);
        if (bytes.mid(offset, 4) == "\x89PNG")
            image += QStringLiteral(", PNG");
        images << image;
    }
    return images;
}

// The icon a shortcut names, with its index in the file ("FILE,INDEX"), as
// a shell link keeps it: the header's flags and icon index, then, after the
// item list and the link information if the flags say they are there, the
// strings in their order (name, relative path, working folder, arguments,
// icon), each a count of characters and the characters.
QString shortcutIcon(const QString &shortcut)
{
    QFile file(shortcut);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 0x4c)
        return {};
    const auto word
        = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const quint32 flags = qFromLittleEndian<quint32>(bytes.constData() + 0x14);
    const qint32 index = qFromLittleEndian<qint32>(bytes.constData() + 0x38);
    enum : quint32 { hasItems = 0x1, hasLinkInfo = 0x2, hasIcon = 0x40, unicode = 0x80 };
    qsizetype at = 0x4c;
    if (flags & hasItems)
        at += 2 + word(at);
    if (flags & hasLinkInfo)
        at += qFromLittleEndian<quint32>(bytes.constData() + at);
    const int characterSize = flags & unicode ? 2 : 1;
    // The strings present before the icon's, one flag each from 0x4 to 0x20.
    for (quint32 string = 0x4; string <= 0x20; string <<= 1) {
        if (flags & string)
            at += 2 + word(at) * characterSize;
    }
    if (!(flags & hasIcon) || at + 2 > bytes.size())
        return {};
    const QByteArray icon = bytes.mid(at + 2, word(at) * characterSize);
    QString location = characterSize == 2
        ? QString::fromUtf16(reinterpret_cast<const char16_t *>(icon.constData()), icon.size() / 2)
        : QString::fromLatin1(icon);
    // Wine counts the string's terminating null too, which Windows leaves out.
    while (location.endsWith(QChar(0)))
        location.chop(1);
    return location + u',' + QString::number(index);
}

} // namespace

void tst_Installer::initTestCase()
{
    m_program = makePrefixAndUnpackZip(m_prefix);
    QVERIFY(!m_program.isEmpty());
    m_zipFiles = filesUnder(m_program);
}

void tst_Installer::cleanup()
{
    m_prefix->endProcesses();
}

void tst_Installer::iconOfProgramAndInstaller_data()
{
    QTest::addColumn<QString>("program");

    QTest::newRow("the program, in the zip") << m_program + QStringLiteral("/colour-explorer.exe");
    QTest::newRow("the installer") << QStringLiteral(WINDOWS_SETUP);
}

void tst_Installer::iconOfProgramAndInstaller()
{
    QFETCH(QString, program);

    QCOMPARE(iconImages(program, QStringLiteral(WORK_FOLDER "/icons/") + QTest::currentDataTag()),
             programIconImages);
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
    // The Start menu and the installed programs show the program's own
    // icon; so does the uninstaller.
    QCOMPARE(shortcutIcon(shortcut).toLower(),
             entry.value(QStringLiteral("DisplayIcon")).toLower());
    QCOMPARE(iconImages(installed + QStringLiteral("/uninstall.exe"),
                        QStringLiteral(WORK_FOLDER "/icons/uninstaller ") + mode.mid(1)),
             programIconImages);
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
