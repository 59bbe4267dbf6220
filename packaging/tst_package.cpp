/*
 * Tests what gets installed and packaged by running command-line tools on the results and
 * comparing their exit codes and output with fixed expectations. initTestCase() comes first: it
 * installs into one tree, builds a .deb and unpacks it into a second tree, and leaves the paths in
 * members that the later tests read. A slot with a _data() partner runs once per row of that
 * table, and the tables are filled after initTestCase(), so rows may hold those paths. The helpers
 * at the top turn a tool run, a directory tree and a desktop entry into plain values to compare.
 */
#include "programonxvfb.h"

#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Has to be a string literal from the build, since QStringLiteral takes nothing else. The names of
// the desktop entry, icon and metainfo files derive from it.
const QString applicationId = QStringLiteral(APPLICATION_ID);
// Written out here, so a new release number has to be entered here as well: the metainfo, the
// changelog, the package's field and the note in the program are each compared with it.
const QString version = QStringLiteral("1.00");
// glibc checks buffer sizes (_FORTIFY_SOURCE) only where the compiler
// optimises, which a build for debugging does not.
constexpr bool optimised = OPTIMISED;
// Whether the toolchain can mark a program as protected by control-flow
// checks: not where the C library's start files lack the mark.
constexpr bool controlFlowMarked = CONTROL_FLOW_MARKED;

// The outcome of one tool run. The output is filled on failure too, so that a test can show it as
// its message.
struct Finished
{
    int exitCode;
    QString output;
};

// Runs a tool to its end and returns its exit code (-1 when it crashed or
// could not start) and everything that it printed.
Finished run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Findings may go to either stream. Merged, both end up in one string, and an empty string
    // means that the tool was silent on both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The limit is 300 seconds. A tool still running then counts as failed, and the destructor of
    // QProcess kills it on return.
    const bool finished = process.waitForFinished(300'000);
    QString output = QString::fromLocal8Bit(process.readAll());
    // UnknownError is the value error() has when nothing went wrong. Otherwise the reason, such as
    // a program that is not installed, is added, as the tool itself could not print it.
    if (process.error() != QProcess::UnknownError)
        output += process.errorString();
    return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            output};
}

// Lists the files at every depth below root, relative to it. Directories are not listed
// themselves, and the result is sorted because QDirIterator promises no order.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    // The paths it yields start with root and a slash, so root must not end in one: for "/s/root",
    // mid(8) turns "/s/root/usr/bin/a" into "usr/bin/a".
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size() + 1);
    files.sort();
    return files;
}

// Collects the key=value lines of a desktop entry in one table, without keeping its groups apart,
// so a key that occurs twice keeps its last value. An unreadable file gives an empty table, whose
// value() is an empty string for any key.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> keys;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines with no equals sign (-1) or with nothing before it (0). Only the first one
        // splits the line, so "A=b=c" stores "b=c" under "A".
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

} // namespace

// Installs the program into a scratch prefix and packages it as a .deb
// unpacked into a scratch root, then checks both the way the desktop, dpkg
// and the user meet them.
class tst_Package : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void validators_data();
    void validators();
    void lintianFindsNoHardeningToAdd();
    void desktopEntryNamesInstalledFiles();
    void themeIconIsWindowIcon();
    void releaseInMetainfoAndChangelog();
    void licenceInMetainfoAndCopyright();
    void homepageInMetainfoAndPackage();
    void debControl_data();
    void debControl();
    void packageNoteInProgram_data();
    void packageNoteInProgram();
    void packagedProgramShowsItsWindow();
    void packageIsReproducible();

private:
    Finished runCpack(const QString &folder) const;

    // Holds everything the tests write, and is removed with its contents when the test object is
    // destroyed.
    QTemporaryDir scratch;
    // The tree made by cmake --install, with bin/ and share/ directly below it.
    QString prefix;
    // The package that initTestCase() built, which the later tests query, check and compare.
    QString deb;
    // The tree unpacked from the package. The same files lie below usr/ here, so paths into it
    // begin with "/usr/".
    QString debRoot;
};

// A check that fails returns at once, and Qt Test then skips the other tests, so none of them
// meets paths that are only half filled.
void tst_Package::initTestCase()
{
    QVERIFY(scratch.isValid());
    prefix = scratch.filePath(QStringLiteral("prefix"));
    // The --prefix option overrides the prefix that the build was configured with, which sends the
    // files to the scratch directory instead of the system.
    Finished install = run(QStringLiteral(CMAKE_COMMAND),
                           {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                            QStringLiteral("--prefix"), prefix});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));

    // Packaged as the README says, where no SOURCE_DATE_EPOCH is set.
    qunsetenv("SOURCE_DATE_EPOCH");
    const QString packages = scratch.filePath(QStringLiteral("packages"));
    // cpack inherits this process's environment, so the variable has to be gone before this call.
    // It stays unset for the second packaging in packageIsReproducible().
    Finished cpack = runCpack(packages);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
    const QStringList debs = QDir(packages).entryList({QStringLiteral("*.deb")});
    // More than one package would leave open which one to test, and with none first() below would
    // have no element to return.
    QCOMPARE(debs.size(), 1);
    deb = packages + u'/' + debs.first();

    debRoot = scratch.filePath(QStringLiteral("root"));
    // dpkg -x only extracts the files: it neither registers the package nor runs its maintainer
    // scripts, so it needs no root rights when the target is writable.
    Finished unpack = run(QStringLiteral("dpkg"), {QStringLiteral("-x"), deb, debRoot});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
}

// Builds a .deb from the configured build tree into the given folder. The caller chooses the
// folder so that two packages with the same file name can exist side by side.
Finished tst_Package::runCpack(const QString &folder) const
{
    return run(QStringLiteral(CPACK_COMMAND),
               {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                QStringLiteral(BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), folder});
}

void tst_Package::installedFiles_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QStringList>("expected");

    // The complete list, in the order that filesUnder() sorts it, because the two are compared
    // element by element. A newly installed file needs its entry at the sorted place, and the
    // program has to stay first, as installedFiles() checks the first entry for being executable.
    const QStringList files = {
        QStringLiteral("bin/colour-explorer"),
        QStringLiteral("share/applications/%1.desktop").arg(applicationId),
        QStringLiteral("share/doc/colour-explorer/changelog.gz"),
        QStringLiteral("share/doc/colour-explorer/copyright"),
        QStringLiteral("share/icons/hicolor/32x32/apps/%1.png").arg(applicationId),
        QStringLiteral("share/man/man1/colour-explorer.1.gz"),
        QStringLiteral("share/metainfo/%1.metainfo.xml").arg(applicationId),
    };
    // One common start for all paths leaves their sorted order as it was.
    QStringList underUsr;
    for (const QString &file : files)
        underUsr << QStringLiteral("usr/") + file;
    QTest::newRow("cmake --install into a prefix") << prefix << files;
    QTest::newRow(".deb unpacked by dpkg -x") << debRoot << underUsr;
}

void tst_Package::installedFiles()
{
    QFETCH(QString, tree);
    QFETCH(QStringList, expected);

    // Comparing whole lists makes an unexpected extra file fail as well as a missing one.
    QCOMPARE(filesUnder(tree), expected);
    QVERIFY(QFileInfo(tree + u'/' + expected.first()).isExecutable());
}

// Each row is one command line that has to exit with 0. A further checker needs only a row here,
// with the last column telling whether it prints nothing when it is content.
void tst_Package::validators_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    // Some validators pass a file with warnings; those must say nothing.
    QTest::addColumn<bool>("silentWhenClean");

    const QString desktop
        = prefix + QStringLiteral("/share/applications/%1.desktop").arg(applicationId);
    const QString metainfo
        = prefix + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(applicationId);
    const QString manualPage = prefix + QStringLiteral("/share/man/man1/colour-explorer.1.gz");
    const QString pedantic = QStringLiteral("--pedantic");
    // Keeps appstreamcli from looking up the addresses in the metainfo, so that the result does
    // not depend on a network connection.
    const QString noNet = QStringLiteral("--no-net");
    QTest::newRow("desktop entry")
        << QStringLiteral("desktop-file-validate") << QStringList {desktop} << true;
    QTest::newRow("metainfo") << QStringLiteral("appstreamcli")
                              << QStringList {QStringLiteral("validate"), pedantic, noNet, metainfo}
                              << false;
    // validate-tree takes the root of an installed tree instead of a file, which lets it see the
    // metainfo and the desktop entry together.
    QTest::newRow("metainfo with the desktop entry it launches")
        << QStringLiteral("appstreamcli")
        << QStringList {QStringLiteral("validate-tree"), pedantic, noNet, prefix} << false;
    // The style level is mandoc's lowest, so together with the demand for silence even a remark on
    // style fails this row.
    QTest::newRow("manual page") << QStringLiteral("mandoc")
                                 << QStringList {QStringLiteral("-T"), QStringLiteral("lint"),
                                                 QStringLiteral("-W"), QStringLiteral("style"),
                                                 manualPage}
                                 << true;
    // Lintian's informational tags are advice, not faults, and stay unshown.
    QTest::newRow(".deb, by Debian's package checker")
        << QStringLiteral("lintian")
        << QStringList {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb} << false;
    // Each condition below puts an option in front that leaves out one check, and the path stays
    // last. An unoptimised build with control-flow marks, on x86-64 with a tool that knows the
    // last option, ends up with --nobranchprotection, --nofortify and the path.
    QStringList hardeningCheck {debRoot + QStringLiteral("/usr/bin/colour-explorer")};
    if (!optimised)
        hardeningCheck.prepend(QStringLiteral("--nofortify"));
    if (!controlFlowMarked)
        hardeningCheck.prepend(QStringLiteral("--nocfprotection"));
    // Branch protection (BTI and PAC) is an AArch64 feature. hardening-check
    // looks for it on every architecture from Debian 13 on, and knows the
    // option that leaves it out only from then.
    if (QSysInfo::currentCpuArchitecture() != QLatin1String("arm64")
        && run(QStringLiteral("hardening-check"), {QStringLiteral("--help")})
               .output.contains(QLatin1String("--nobranchprotection")))
        hardeningCheck.prepend(QStringLiteral("--nobranchprotection"));
    // hardening-check prints a report on each program even when it passes, so silence cannot be
    // asked of it.
    QTest::newRow("packaged program, by Debian's hardening check")
        << QStringLiteral("hardening-check") << hardeningCheck << false;
}

// Lintian notes a missing hardening flag as information only.
void tst_Package::lintianFindsNoHardeningToAdd()
{
    // The -I option makes lintian print these tags. They do not change its exit code, so they have
    // to be picked out of the output.
    const Finished lintian = run(QStringLiteral("lintian"), {QStringLiteral("-I"), deb});
    QCOMPARE(lintian.exitCode, 0);
    QStringList tags;
    for (const QString &line : lintian.output.split(u'\n')) {
        // In an unoptimised build the tag about fortified functions is expected and dropped, while
        // the other hardening tags still count.
        if (line.contains(QLatin1String("hardening-"))
            && (optimised || !line.contains(QLatin1String("hardening-no-fortify-functions"))))
            tags << line;
    }
    QVERIFY2(tags.isEmpty(), qPrintable(tags.join(u'\n')));
}

void tst_Package::validators()
{
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    QFETCH(bool, silentWhenClean);

    // The output serves as the failure message, so the log shows what the validator found fault
    // with.
    const Finished validation = run(validator, arguments);
    QVERIFY2(validation.exitCode == 0, qPrintable(validation.output));
    if (silentWhenClean)
        QVERIFY2(validation.output.isEmpty(), qPrintable(validation.output));
}

void tst_Package::desktopEntryNamesInstalledFiles()
{
    const QHash<QString, QString> entry = desktopEntry(
        prefix + QStringLiteral("/share/applications/%1.desktop").arg(applicationId));

    // The value of Exec is appended to the path as a whole, so it has to be the bare program name:
    // an argument or a field code such as %f after it would make this fail.
    QVERIFY(QFileInfo(prefix + QStringLiteral("/bin/") + entry.value(QStringLiteral("Exec")))
                .isExecutable());
    // This is a name to look up in the icon theme, with neither path nor suffix, so it has to
    // equal the base name of the installed PNG.
    QCOMPARE(entry.value(QStringLiteral("Icon")), applicationId);
}

void tst_Package::themeIconIsWindowIcon()
{
    const QImage theme(
        prefix + QStringLiteral("/share/icons/hicolor/32x32/apps/%1.png").arg(applicationId));
    const QImage window(QStringLiteral(WINDOW_ICON), "XPM");

    // An image that cannot be read is null and has size 0x0, so it fails here. Without this check
    // two unreadable images would pass as equal below.
    QCOMPARE(theme.size(), QSize(32, 32));
    // Comparing two QImages takes their pixel formats into account, and a PNG and an XPM may load
    // in different ones, so both are converted to the same format first.
    QCOMPARE(theme.convertToFormat(QImage::Format_ARGB32),
             window.convertToFormat(QImage::Format_ARGB32));
}

void tst_Package::releaseInMetainfoAndChangelog()
{
    QFile metainfo(prefix + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(applicationId));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QStringList releases;
    QDate releaseDate;
    QXmlStreamReader xml(&metainfo);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"release") {
            // Every release element is collected, so a second one makes the list differ from the
            // single expected version.
            releases << xml.attributes().value(QStringLiteral("version")).toString();
            releaseDate = QDate::fromString(
                xml.attributes().value(QStringLiteral("date")).toString(), Qt::ISODate);
        }
    }
    // atEnd() is also true after a parse error, so the loop alone does not show that the file was
    // read to its end.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(releases, QStringList {version});

    // The newest entry of the changelog that the package ships names the
    // same release on the same day.
    const Finished changelog
        = run(QStringLiteral("gzip"),
              {QStringLiteral("-dc"),
               debRoot + QStringLiteral("/usr/share/doc/colour-explorer/changelog.gz")});
    QCOMPARE(changelog.exitCode, 0);
    // dpkg-parsechangelog is given a file to read with -l, so the unpacked text goes into one.
    QFile plain(scratch.filePath(QStringLiteral("changelog")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write(changelog.output.toUtf8());
    // Closing flushes the buffered text, which the tool started below would otherwise not find in
    // the file.
    plain.close();
    // Returns one field of the topmost entry, the one that dpkg-parsechangelog reports by default.
    const auto newest = [&](const char *field) {
        return run(QStringLiteral("dpkg-parsechangelog"),
                   {QStringLiteral("-l"), plain.fileName(), QStringLiteral("--show-field"),
                    QLatin1String(field)})
            .output.trimmed();
    };
    QCOMPARE(newest("Version"), version);
    // Only the day counts. It is the day in the time zone that the changelog entry states, with no
    // conversion to UTC.
    QCOMPARE(QDateTime::fromString(newest("Date"), Qt::RFC2822Date).date(), releaseDate);
}

void tst_Package::licenceInMetainfoAndCopyright()
{
    QFile metainfo(prefix + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(applicationId));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&metainfo);
    // Advances to the first project_license element, with all the work done in the condition. If
    // there is none, the loop stops at the end, where readElementText() returns an empty string
    // and the comparison fails.
    while (!(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"project_license")
           && !xml.atEnd()) { }
    QCOMPARE(xml.readElementText(), QStringLiteral("MIT"));

    // Debian's copyright format calls the MIT licence Expat, and holds its
    // text indented, with " ." for an empty line.
    QFile copyright(debRoot + QStringLiteral("/usr/share/doc/colour-explorer/copyright"));
    QVERIFY(copyright.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList licenceText;
    bool inLicence = false;
    // The header line opens the block, indented lines belong to it, and any other line closes it.
    // Of each indented line only the first space is removed, so " Permission" becomes "Permission"
    // and deeper indentation survives.
    for (const QString &line : QString::fromUtf8(copyright.readAll()).split(u'\n')) {
        if (line == QStringLiteral("License: Expat"))
            inLicence = true;
        else if (inLicence && line.startsWith(u' '))
            licenceText << (line == QStringLiteral(" .") ? QString() : line.mid(1));
        else
            inLicence = false;
    }
    QFile licence(QStringLiteral(LICENCE_FILE));
    QVERIFY(licence.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(licence.readAll());
    // The licence file is compared from its first "Permission" on, which leaves out the lines
    // before the grant. trimmed() takes off the final newline, which join() does not produce.
    QCOMPARE(licenceText.join(u'\n'),
             text.mid(text.indexOf(QStringLiteral("Permission"))).trimmed());
}

// Software centres and apt show the same homepage.
void tst_Package::homepageInMetainfoAndPackage()
{
    QFile metainfo(prefix + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(applicationId));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&metainfo);
    QStringList homepages;
    while (!xml.atEnd()) {
        // Metainfo can hold url elements of other types, such as one for reporting bugs, so the
        // type decides. readElementText() moves on to the closing tag, and the loop continues from
        // there.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"url"
            && xml.attributes().value(QStringLiteral("type")) == u"homepage")
            homepages << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(homepages.size(), 1);
    QVERIFY2(homepages.first().startsWith(QStringLiteral("https://")),
             qPrintable(homepages.first()));

    // Asked for a single field, dpkg-deb prints its value without the field's name, so the output
    // can be compared directly.
    const Finished control = run(QStringLiteral("dpkg-deb"),
                                 {QStringLiteral("--field"), deb, QStringLiteral("Homepage")});
    QCOMPARE(control.exitCode, 0);
    QCOMPARE(control.output.trimmed(), homepages.first());
}

void tst_Package::debControl_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");

    // Asked of dpkg because Debian's names differ from Qt's: amd64 here is x86_64 to QSysInfo.
    const QString architecture
        = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).output.trimmed();
    QTest::newRow("package name") << QStringLiteral("Package")
                                  << QStringLiteral("^colour-explorer$");
    // Escaping turns 1.00 into 1\.00, as a bare dot would let "1x00" pass. The anchors also refuse
    // a version with a Debian revision after it, such as 1.00-1.
    QTest::newRow("version") << QStringLiteral("Version")
                             << QStringLiteral("^%1$").arg(QRegularExpression::escape(version));
    QTest::newRow("architecture of this machine")
        << QStringLiteral("Architecture") << QStringLiteral("^%1$").arg(architecture);
    // dpkg-shlibdeps writes each library's package with the least version
    // that provides the symbols the program uses.
    QTest::newRow("depends on Qt Widgets as shlibdeps found it")
        << QStringLiteral("Depends")
        << QStringLiteral(R"((^|, )libqt6widgets6 \(>= 6[.0-9]+\)(,|$))");
    // The groups at both ends tie the name to a whole entry of the comma-separated list, wherever
    // it stands: "libc6 (>= 2.34)" matches, "libc6-dev (>= 2.34)" does not.
    QTest::newRow("depends on the C library as shlibdeps found it")
        << QStringLiteral("Depends") << QStringLiteral(R"((^|, )libc6 \(>= 2[.0-9]+\)(,|$))");
    // The name has to be followed by a comma or the end, so an entry with a version or an
    // alternative after it would not match.
    QTest::newRow("recommends Qt's Wayland plugin")
        << QStringLiteral("Recommends") << QStringLiteral(R"((^|, )qt6-wayland(,|$))");
    QTest::newRow("recommends Xwayland, for GNOME's title bar")
        << QStringLiteral("Recommends") << QStringLiteral(R"((^|, )xwayland(,|$))");
}

void tst_Package::debControl()
{
    QFETCH(QString, field);
    QFETCH(QString, pattern);

    const Finished control
        = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, field});
    QCOMPARE(control.exitCode, 0);
    const QString value = control.output.trimmed();
    // match() finds a pattern anywhere in the value, so the rows that mean the whole value carry ^
    // and $ themselves.
    QVERIFY2(QRegularExpression(pattern).match(value).hasMatch(),
             qPrintable(QStringLiteral("%1: %2").arg(field, value)));
}

void tst_Package::packageNoteInProgram_data()
{
    QTest::addColumn<QString>("program");

    QTest::newRow("installed by cmake --install")
        << prefix + QStringLiteral("/bin/colour-explorer");
    QTest::newRow("stripped, from the .deb")
        << debRoot + QStringLiteral("/usr/bin/colour-explorer");
}

void tst_Package::packageNoteInProgram()
{
    QFETCH(QString, program);

    // Wide output keeps readelf from breaking long lines, and the pattern below needs the metadata
    // on one line.
    const Finished notes = run(QStringLiteral("readelf"),
                               {QStringLiteral("--notes"), QStringLiteral("--wide"), program});
    QCOMPARE(notes.exitCode, 0);
    // The greedy .* runs to the last closing brace of the line, so braces nested inside the JSON
    // text are kept.
    const QRegularExpressionMatch note
        = QRegularExpression(QStringLiteral("Packaging Metadata: (\\{.*\\})")).match(notes.output);
    QVERIFY2(note.hasMatch(), qPrintable(notes.output));
    QJsonParseError error;
    const QJsonObject metadata
        = QJsonDocument::fromJson(note.captured(1).toUtf8(), &error).object();
    // Text that does not parse gives an empty object. Checking the error first reports the cause
    // instead of a missing value.
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(metadata.value(u"type").toString(), QStringLiteral("deb"));
    QCOMPARE(metadata.value(u"name").toString(), QStringLiteral("colour-explorer"));
    QCOMPARE(metadata.value(QStringLiteral("version")).toString(), version);
}

void tst_Package::packagedProgramShowsItsWindow()
{
    // Starts the program unpacked from the package, not the copy under prefix.
    ProgramOnXvfb session(debRoot + QStringLiteral("/usr/bin/colour-explorer"));
    QVERIFY(session.isShown());

    // On X11 the desktop matches a window to its entry by the class in WM_CLASS.
    const QString wmClass
        = session.run(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), session.window(), QStringLiteral("WM_CLASS")});
    const QString startupWMClass
        = desktopEntry(debRoot
                       + QStringLiteral("/usr/share/applications/%1.desktop").arg(applicationId))
              .value(QStringLiteral("StartupWMClass"));
    // A missing key also reads as an empty string, and this makes it fail with its own message.
    QVERIFY(!startupWMClass.isEmpty());
    // xprop prints the instance name and then the class, as in WM_CLASS(STRING) = "a", "B". The
    // comma and the quotes in the expected ending pick the second string and require all of it.
    QVERIFY2(wmClass.trimmed().endsWith(QStringLiteral(", \"%1\"").arg(startupWMClass)),
             qPrintable(wmClass));
}

// Packaged again, seconds later, the package is the same to the byte.
void tst_Package::packageIsReproducible()
{
    // A folder of its own keeps the second package from overwriting the first, which has the same
    // file name.
    const QString again = scratch.filePath(QStringLiteral("again"));
    Finished cpack = runCpack(again);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
    QFile first(deb);
    // Looks for the first package's file name, so a name that changed between the two runs fails
    // when the file is opened.
    QFile second(again + u'/' + QFileInfo(deb).fileName());
    QVERIFY(first.open(QIODevice::ReadOnly));
    QVERIFY2(second.open(QIODevice::ReadOnly), qPrintable(second.fileName()));
    QVERIFY(first.readAll() == second.readAll());
}

// Creates a QCoreApplication, so the tests themselves need no display. Loading and comparing a
// QImage works without a GUI application.
QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
