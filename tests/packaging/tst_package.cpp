#include "programonxvfb.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

const QString applicationId = QStringLiteral(APPLICATION_ID);
const QString version = QStringLiteral("1.00");
// glibc checks buffer sizes (_FORTIFY_SOURCE) only where the compiler
// optimises, which a build for debugging does not.
constexpr bool optimised = OPTIMISED;
// Whether the toolchain can mark a program as protected by the processor's
// control-flow checks, x86's (CET) or AArch64's (branch protection: BTI and
// PAC): only the machine's own, and not where the C library's start files
// lack the mark.
constexpr bool controlFlowMarked = CONTROL_FLOW_MARKED;
constexpr bool branchProtectionMarked = BRANCH_PROTECTION_MARKED;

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
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(300'000);
    QString output = QString::fromLocal8Bit(process.readAll());
    if (process.error() != QProcess::UnknownError)
        output += process.errorString();
    return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            output};
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size() + 1);
    files.sort();
    return files;
}

QHash<QString, QString> desktopEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> keys;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

// The icon sizes that desktops and software centres ask the hicolor theme
// for, each in its folder: at 2x, a software centre's 128 px icons are
// 256 pixels on a side, drawn for 256x256@2.
struct ThemeIcon
{
    const char *folder;
    int side;
};
constexpr ThemeIcon themeIcons[] = {
    {.folder = "16x16", .side = 16},      {.folder = "22x22", .side = 22},
    {.folder = "24x24", .side = 24},      {.folder = "32x32", .side = 32},
    {.folder = "48x48", .side = 48},      {.folder = "64x64", .side = 64},
    {.folder = "128x128", .side = 128},   {.folder = "256x256", .side = 256},
    {.folder = "256x256@2", .side = 512}, {.folder = "512x512", .side = 512},
};

QString themeIconPath(const char *folder, const char *extension = "png")
{
    return QStringLiteral("share/icons/hicolor/%1/apps/%2.%3")
        .arg(QLatin1String(folder), applicationId, QLatin1String(extension));
}

struct Difference
{
    // The share of pixels where a channel differs by more than 16 levels.
    double share;
    double mean;
};

// How far two images of one size differ, channel by channel, with each
// colour weighed by its alpha, so that a transparent pixel is one whatever
// its colour.
Difference difference(const QImage &first, const QImage &second)
{
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 far = 0, total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most
                = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            total += most;
            far += most > 16;
        }
    }
    const double pixels = double(a.width()) * a.height();
    return {.share = far / pixels, .mean = total / pixels};
}

// Each element of a metainfo file with text of its own, by its path inside
// the component, with its attributes in brackets, sorted by name:
// "requires/display_length[compare=ge,side=shortest]" = "524".
QMultiHash<QString, QString> metainfoTexts(const QString &path)
{
    QFile file(path);
    QMultiHash<QString, QString> texts;
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    QStringList elements;
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            QStringList attributes;
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                attributes << attribute.name().toString() + u'=' + attribute.value().toString();
            attributes.sort();
            elements << xml.name().toString()
                    + (attributes.isEmpty() ? QString() : u'[' + attributes.join(u',') + u']');
            text.clear();
            break;
        }
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!text.trimmed().isEmpty())
                texts.insert(elements.mid(1).join(u'/'), text.trimmed());
            text.clear();
            elements.removeLast();
            break;
        default:
            break;
        }
    }
    return texts;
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
    void themeIconDrawnAtItsSize_data();
    void themeIconDrawnAtItsSize();
    void scalableIconIsThePicture_data();
    void scalableIconIsThePicture();
    void catalogueHasTheProgram();
    void releaseInMetainfoAndChangelog();
    void metainfoForSoftwareCentres_data();
    void metainfoForSoftwareCentres();
    void desktopEntrySaysOneWindow();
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

    QTemporaryDir scratch;
    QString prefix;
    QString deb;
    QString debRoot;
};

void tst_Package::initTestCase()
{
    QVERIFY(scratch.isValid());
    prefix = scratch.filePath(QStringLiteral("prefix"));
    Finished install = run(QStringLiteral(CMAKE_COMMAND),
                           {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                            QStringLiteral("--prefix"), prefix});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));

    // Packaged as docs/packaging.md says, where no SOURCE_DATE_EPOCH is set.
    qunsetenv("SOURCE_DATE_EPOCH");
    const QString packages = scratch.filePath(QStringLiteral("packages"));
    Finished cpack = runCpack(packages);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
    const QStringList debs = QDir(packages).entryList({QStringLiteral("*.deb")});
    QCOMPARE(debs.size(), 1);
    deb = packages + u'/' + debs.first();

    debRoot = scratch.filePath(QStringLiteral("root"));
    Finished unpack = run(QStringLiteral("dpkg"), {QStringLiteral("-x"), deb, debRoot});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
}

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

    const QStringList named = {
        QStringLiteral("bin/colour-explorer"),
        QStringLiteral("share/applications/%1.desktop").arg(applicationId),
        QStringLiteral("share/doc/colour-explorer/changelog.gz"),
        QStringLiteral("share/doc/colour-explorer/copyright"),
        QStringLiteral("share/man/man1/colour-explorer.1.gz"),
        QStringLiteral("share/metainfo/%1.metainfo.xml").arg(applicationId),
    };
    QStringList files = named;
    for (const ThemeIcon &icon : themeIcons)
        files << themeIconPath(icon.folder);
    files << themeIconPath("scalable", "svg");
    files.sort();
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

    QCOMPARE(filesUnder(tree), expected);
    QVERIFY(QFileInfo(tree + u'/' + expected.first()).isExecutable());
}

void tst_Package::validators_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    // Some validators pass a file with warnings; those must say nothing.
    QTest::addColumn<bool>("silentWhenClean");
    // What a validator older than the file's format says of what it does
    // not know yet, and no fault besides.
    QTest::addColumn<QString>("unknownToOlderValidator");

    const QString desktop
        = prefix + QStringLiteral("/share/applications/%1.desktop").arg(applicationId);
    const QString metainfo
        = prefix + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(applicationId);
    const QString manualPage = prefix + QStringLiteral("/share/man/man1/colour-explorer.1.gz");
    const QString pedantic = QStringLiteral("--pedantic");
    const QString noNet = QStringLiteral("--no-net");
    // desktop-file-validate before 0.27 (Debian 12's) knows desktop entries
    // up to version 1.4, which have no SingleMainWindow.
    QFile probe(scratch.filePath(QStringLiteral("probe.desktop")));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    probe.write("[Desktop Entry]\nVersion=1.5\nType=Application\nName=Probe\nExec=probe\n");
    probe.close();
    const bool knowsVersion15
        = run(QStringLiteral("desktop-file-validate"), {probe.fileName()}).exitCode == 0;
    QTest::newRow("desktop entry")
        << QStringLiteral("desktop-file-validate") << QStringList {desktop} << true
        << (knowsVersion15 ? QString() : QStringLiteral("key \"SingleMainWindow\""));
    QTest::newRow("metainfo") << QStringLiteral("appstreamcli")
                              << QStringList {QStringLiteral("validate"), pedantic, noNet, metainfo}
                              << false << QString();
    QTest::newRow("metainfo with the desktop entry it launches")
        << QStringLiteral("appstreamcli")
        << QStringList {QStringLiteral("validate-tree"), pedantic, noNet, prefix} << false
        << QString();
    QTest::newRow("manual page") << QStringLiteral("mandoc")
                                 << QStringList {QStringLiteral("-T"), QStringLiteral("lint"),
                                                 QStringLiteral("-W"), QStringLiteral("style"),
                                                 manualPage}
                                 << true << QString();
    // Lintian's informational tags are advice, not faults, and stay unshown.
    QTest::newRow(".deb, by Debian's package checker")
        << QStringLiteral("lintian")
        << QStringList {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb} << false
        << QString();
    QStringList hardeningCheck {debRoot + QStringLiteral("/usr/bin/colour-explorer")};
    if (!optimised)
        hardeningCheck.prepend(QStringLiteral("--nofortify"));
    if (!controlFlowMarked)
        hardeningCheck.prepend(QStringLiteral("--nocfprotection"));
    // hardening-check looks for branch protection on every architecture from
    // Debian 13 on, and knows the option that leaves it out only from then.
    if (!branchProtectionMarked
        && run(QStringLiteral("hardening-check"), {QStringLiteral("--help")})
               .output.contains(QLatin1String("--nobranchprotection")))
        hardeningCheck.prepend(QStringLiteral("--nobranchprotection"));
    QTest::newRow("packaged program, by Debian's hardening check")
        << QStringLiteral("hardening-check") << hardeningCheck << false << QString();
}

// Lintian notes a missing hardening flag as information only.
void tst_Package::lintianFindsNoHardeningToAdd()
{
    const Finished lintian = run(QStringLiteral("lintian"), {QStringLiteral("-I"), deb});
    QCOMPARE(lintian.exitCode, 0);
    QStringList tags;
    for (const QString &line : lintian.output.split(u'\n')) {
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
    QFETCH(QString, unknownToOlderValidator);

    Finished validation = run(validator, arguments);
    if (!unknownToOlderValidator.isEmpty()) {
        QStringList lines = validation.output.split(u'\n', Qt::SkipEmptyParts);
        if (lines.removeIf([&](const QString &line) {
                return line.contains(unknownToOlderValidator);
            }) == 1
            && lines.isEmpty())
            validation = {.exitCode = 0, .output = {}};
    }
    QVERIFY2(validation.exitCode == 0, qPrintable(validation.output));
    if (silentWhenClean)
        QVERIFY2(validation.output.isEmpty(), qPrintable(validation.output));
}

void tst_Package::desktopEntryNamesInstalledFiles()
{
    const QHash<QString, QString> entry = desktopEntry(
        prefix + QStringLiteral("/share/applications/%1.desktop").arg(applicationId));

    QVERIFY(QFileInfo(prefix + QStringLiteral("/bin/") + entry.value(QStringLiteral("Exec")))
                .isExecutable());
    QCOMPARE(entry.value(QStringLiteral("Icon")), applicationId);
}

void tst_Package::themeIconIsWindowIcon()
{
    const QImage theme(
        prefix + QStringLiteral("/share/icons/hicolor/32x32/apps/%1.png").arg(applicationId));
    const QImage window(QStringLiteral(WINDOW_ICON), "XPM");

    QCOMPARE(theme.size(), QSize(32, 32));
    QCOMPARE(theme.convertToFormat(QImage::Format_ARGB32),
             window.convertToFormat(QImage::Format_ARGB32));
}

void tst_Package::themeIconDrawnAtItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("side");

    for (const ThemeIcon &icon : themeIcons) {
        // The 32 pixels are the window's own icon (themeIconIsWindowIcon).
        if (icon.side != 32)
            QTest::newRow(icon.folder) << prefix + u'/' + themeIconPath(icon.folder) << icon.side;
    }
}

// Each size is the picture drawn at that size, not the window's 32 pixels
// scaled: those would be soft or blurred, with a jagged ring and the
// window's few colours in steps.
void tst_Package::themeIconDrawnAtItsSize()
{
    QFETCH(QString, path);
    QFETCH(int, side);

    const QImage icon(path);
    const QImage window(QStringLiteral(WINDOW_ICON), "XPM");
    QCOMPARE(icon.size(), QSize(side, side));

    const Difference fromScaled = difference(
        icon, window.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QVERIFY2(fromScaled.share > 0.1, qPrintable(QString::number(fromScaled.share)));

    // And it is the same picture: the same colour as the window's icon at
    // points across the disc, within the window's steps of colour and a
    // pixel of the window's icon.
    for (int angle = 0; angle < 360; angle += 30) {
        for (const double radius : {0.1, 0.2, 0.3}) {
            const double x = 0.5 + radius * std::cos(qDegreesToRadians(angle));
            const double y = 0.5 - radius * std::sin(qDegreesToRadians(angle));
            const QRgb drawn = icon.pixel(int(x * side), int(y * side));
            const QRgb small = window.pixel(int(x * 32), int(y * 32));
            const int most = std::max({std::abs(qRed(drawn) - qRed(small)),
                                       std::abs(qGreen(drawn) - qGreen(small)),
                                       std::abs(qBlue(drawn) - qBlue(small))});
            QVERIFY2(qAlpha(drawn) == 255 && most <= 48,
                     qPrintable(QStringLiteral("at %1 degrees, %2 of the side from the centre: "
                                               "%3 where the window's icon has %4")
                                    .arg(angle)
                                    .arg(radius)
                                    .arg(drawn, 8, 16)
                                    .arg(small, 8, 16)));
        }
    }
}

void tst_Package::scalableIconIsThePicture_data()
{
    QTest::addColumn<int>("side");

    QTest::newRow("48 px, where its ring is 1.5 pixels") << 48;
    QTest::newRow("128 px") << 128;
    QTest::newRow("512 px") << 512;
}

// The SVG, drawn by librsvg as GNOME draws it, is the picture that the
// PNGs are.
void tst_Package::scalableIconIsThePicture()
{
    QFETCH(int, side);

    const QString rendered = scratch.filePath(QStringLiteral("scalable-%1.png").arg(side));
    const Finished rsvg
        = run(QStringLiteral("rsvg-convert"),
              {QStringLiteral("--width"), QString::number(side), QStringLiteral("--height"),
               QString::number(side), QStringLiteral("--output"), rendered,
               prefix + u'/' + themeIconPath("scalable", "svg")});
    QVERIFY2(rsvg.exitCode == 0, qPrintable(rsvg.output));
    const QImage drawn(prefix + u'/'
                       + themeIconPath(QStringLiteral("%1x%1").arg(side).toLatin1().constData()));
    const QImage scalable(rendered);
    QCOMPARE(scalable.size(), drawn.size());

    const Difference apart = difference(scalable, drawn);
    QVERIFY2(
        apart.mean < 2 && apart.share < 0.01,
        qPrintable(
            QStringLiteral("mean %1, %2 of the pixels apart").arg(apart.mean).arg(apart.share)));
}

// Debian's appstream-generator, which makes the catalogue that GNOME
// Software and KDE Discover list programs from, run over an archive that
// holds the package alone, as Debian runs it over its own: it takes the
// program in with no hint, and with icons in each size it makes.
void tst_Package::catalogueHasTheProgram()
{
    const QString architecture
        = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).output.trimmed();
    const QDir archive(scratch.filePath(QStringLiteral("archive")));
    const QString index = QStringLiteral("dists/unstable/main/binary-%1").arg(architecture);
    QVERIFY(archive.mkpath(QStringLiteral("pool/main")) && archive.mkpath(index));
    QVERIFY(QFile::copy(
        deb, archive.filePath(QStringLiteral("pool/main/") + QFileInfo(deb).fileName())));
    // The package index, with the package's path in the archive.
    QProcess scan;
    scan.setWorkingDirectory(archive.path());
    scan.setStandardOutputFile(archive.filePath(index + QStringLiteral("/Packages")));
    scan.start(QStringLiteral("dpkg-scanpackages"),
               {QStringLiteral("pool"), QStringLiteral("/dev/null")});
    QVERIFY(scan.waitForFinished(300'000));
    QCOMPARE(scan.exitCode(), 0);
    QCOMPARE(run(QStringLiteral("gzip"),
                 {QStringLiteral("-kn"), archive.filePath(index + QStringLiteral("/Packages"))})
                 .exitCode,
             0);
    // Where the generator learns the suite's languages; unsigned will do.
    QFile release(archive.filePath(QStringLiteral("dists/unstable/InRelease")));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.write(QStringLiteral("Suite: unstable\nComponents: main\nArchitectures: %1\n")
                      .arg(architecture)
                      .toUtf8());
    release.close();

    // The six icon sets that software centres read; the machine running the
    // test may have no network, and the screenshot's address is a
    // placeholder: nothing is downloaded.
    const QStringList iconSets
        = {QStringLiteral("48x48"),   QStringLiteral("48x48@2"), QStringLiteral("64x64"),
           QStringLiteral("64x64@2"), QStringLiteral("128x128"), QStringLiteral("128x128@2")};
    QStringList icons;
    for (const QString &set : iconSets)
        icons << QStringLiteral(R"("%1": {"cached": true, "remote": false})").arg(set);
    const QString config = QStringLiteral(R"({
  "ProjectName": "Test",
  "ArchiveRoot": "%1",
  "Backend": "debian",
  "Suites": {"unstable": {"sections": ["main"], "architectures": ["%2"]}},
  "Features": {"noDownloads": true},
  "Icons": {%3}
}
)")
                               .arg(archive.path(), architecture, icons.join(QStringLiteral(", ")));
    const QDir workspace(scratch.filePath(QStringLiteral("asgen")));
    QVERIFY(workspace.mkpath(QStringLiteral(".")));
    QFile configFile(workspace.filePath(QStringLiteral("asgen-config.json")));
    QVERIFY(configFile.open(QIODevice::WriteOnly));
    configFile.write(config.toUtf8());
    configFile.close();
    const Finished generator = run(QStringLiteral("appstream-generator"),
                                   {QStringLiteral("process"), QStringLiteral("unstable"),
                                    QStringLiteral("--workspace"), workspace.path()});
    QVERIFY2(generator.exitCode == 0, qPrintable(generator.output));

    const QString data = workspace.filePath(QStringLiteral("export/data/unstable/main/"));
    const auto unzipped = [](const QString &file) {
        return run(QStringLiteral("gzip"), {QStringLiteral("-dc"), file}).output;
    };
    const QString hints = unzipped(workspace.filePath(
        QStringLiteral("export/hints/unstable/main/Hints-%1.json.gz").arg(architecture)));
    QJsonParseError error;
    const QJsonArray hinted = QJsonDocument::fromJson(hints.toUtf8(), &error).array();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(hints));
    for (const QJsonValue &package : hinted)
        QVERIFY2(package[u"hints"].toObject().isEmpty(), qPrintable(hints));
    const QString catalogue
        = unzipped(data + QStringLiteral("Components-%1.yml.gz").arg(architecture));
    QVERIFY2(catalogue.contains(QStringLiteral("\nID: %1\n").arg(applicationId)),
             qPrintable(catalogue));

    // Each set holds the program's icon at its size in pixels.
    const QString iconName = QStringLiteral("colour-explorer_%1.png").arg(applicationId);
    for (const QString &set : iconSets) {
        const QString folder = scratch.filePath(QStringLiteral("icons-") + set);
        QVERIFY(QDir().mkpath(folder));
        const Finished tar
            = run(QStringLiteral("tar"),
                  {QStringLiteral("-xzf"), data + QStringLiteral("icons-%1.tar.gz").arg(set),
                   QStringLiteral("-C"), folder});
        QVERIFY2(tar.exitCode == 0, qPrintable(tar.output));
        QVERIFY2(filesUnder(folder) == QStringList {iconName},
                 qPrintable(set + QStringLiteral(": ") + filesUnder(folder).join(u' ')));
        const int side
            = set.section(u'x', 0, 0).toInt() * (set.endsWith(QLatin1String("@2")) ? 2 : 1);
        QCOMPARE(QImage(folder + u'/' + iconName).size(), QSize(side, side));
    }
}

void tst_Package::releaseInMetainfoAndChangelog()
{
    QFile metainfo(prefix + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(applicationId));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QStringList releases;
    QDate releaseDate;
    // What a software centre shows of the release: the items of its notes.
    QStringList notes;
    QXmlStreamReader xml(&metainfo);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"release") {
            releases << xml.attributes().value(QStringLiteral("version")).toString();
            releaseDate = QDate::fromString(
                xml.attributes().value(QStringLiteral("date")).toString(), Qt::ISODate);
        } else if (xml.name() == u"li" && !releases.isEmpty()) {
            notes << xml.readElementText();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(releases, QStringList {version});

    // The newest entry of the changelog that the package ships names the
    // same release on the same day.
    const Finished changelog
        = run(QStringLiteral("gzip"),
              {QStringLiteral("-dc"),
               debRoot + QStringLiteral("/usr/share/doc/colour-explorer/changelog.gz")});
    QCOMPARE(changelog.exitCode, 0);
    QFile plain(scratch.filePath(QStringLiteral("changelog")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write(changelog.output.toUtf8());
    plain.close();
    const auto newest = [&](const char *field) {
        return run(QStringLiteral("dpkg-parsechangelog"),
                   {QStringLiteral("-l"), plain.fileName(), QStringLiteral("--show-field"),
                    QLatin1String(field)})
            .output.trimmed();
    };
    QCOMPARE(newest("Version"), version);
    QCOMPARE(QDateTime::fromString(newest("Date"), Qt::RFC2822Date).date(), releaseDate);
    // Each "*" of the entry, its lines joined.
    QStringList changes;
    for (const QString &line : newest("Changes").split(u'\n')) {
        if (line.startsWith(QLatin1String("  * ")))
            changes << line.mid(4);
        else if (line.startsWith(QLatin1String("    ")) && !changes.isEmpty())
            changes.last() += u' ' + line.trimmed();
    }
    QVERIFY(!changes.isEmpty());
    QCOMPARE(notes, changes);
}

void tst_Package::metainfoForSoftwareCentres_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");

    // AppStream 1.0 has the developer's name in <developer>, before that in
    // <developer_name>.
    QTest::newRow("developer") << R"((developer\[id=org\.example\]/name|developer_name))"
                               << "Colour Explorer maintainers";
    QTest::newRow("the window's picture at the project's address")
        << R"(screenshots/screenshot\[type=default\]/image\[height=524,type=source,width=804\])"
        << R"(https://colourexplorer\.example\.org/screenshot\.png)";
    QTest::newRow("a display as high as the window")
        << R"(requires/display_length\[compare=ge,side=shortest\])"
        << "524";
    QTest::newRow("a display as wide as the window")
        << R"(requires/display_length\[compare=ge,side=longest\])"
        << "804";
    QTest::newRow("worked with a pointer") << "supports/control"
                                           << "pointing";
    QTest::newRow("worked with the keyboard") << "supports/control"
                                              << "keyboard";
    QTest::newRow("branding colour for a light scheme")
        << R"(branding/color\[scheme_preference=light,type=primary\])"
        << "#[0-9a-f]{6}";
    QTest::newRow("branding colour for a dark scheme")
        << R"(branding/color\[scheme_preference=dark,type=primary\])"
        << "#[0-9a-f]{6}";
}

// What a software centre shows of the program besides its name, summary,
// description and releases, and what it checks the machine for.
void tst_Package::metainfoForSoftwareCentres()
{
    QFETCH(QString, path);
    QFETCH(QString, value);

    const QMultiHash<QString, QString> texts = metainfoTexts(
        prefix + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(applicationId));
    const QRegularExpression pathPattern(QRegularExpression::anchoredPattern(path));
    const QRegularExpression valuePattern(QRegularExpression::anchoredPattern(value));
    QStringList found;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (pathPattern.match(it.key()).hasMatch())
            found << it.value();
    }
    QVERIFY2(std::any_of(found.cbegin(), found.cend(),
                         [&](const QString &text) { return valuePattern.match(text).hasMatch(); }),
             qPrintable(found.join(u'\n')));
}

// GNOME's dash and KDE's task manager offer no "New Window" for a program
// whose one window is all there is.
void tst_Package::desktopEntrySaysOneWindow()
{
    const QHash<QString, QString> entry = desktopEntry(
        prefix + QStringLiteral("/share/applications/%1.desktop").arg(applicationId));

    QCOMPARE(entry.value(QStringLiteral("SingleMainWindow")), QStringLiteral("true"));
}

void tst_Package::licenceInMetainfoAndCopyright()
{
    QFile metainfo(prefix + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(applicationId));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&metainfo);
    while (!(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"project_license")
           && !xml.atEnd()) { }
    QCOMPARE(xml.readElementText(), QStringLiteral("MIT"));

    // Debian's copyright format calls the MIT licence Expat, and holds its
    // text indented, with " ." for an empty line.
    QFile copyright(debRoot + QStringLiteral("/usr/share/doc/colour-explorer/copyright"));
    QVERIFY(copyright.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList licenceText;
    bool inLicence = false;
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
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"url"
            && xml.attributes().value(QStringLiteral("type")) == u"homepage")
            homepages << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(homepages.size(), 1);
    QVERIFY2(homepages.first().startsWith(QStringLiteral("https://")),
             qPrintable(homepages.first()));

    const Finished control = run(QStringLiteral("dpkg-deb"),
                                 {QStringLiteral("--field"), deb, QStringLiteral("Homepage")});
    QCOMPARE(control.exitCode, 0);
    QCOMPARE(control.output.trimmed(), homepages.first());
}

void tst_Package::debControl_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");

    const QString architecture
        = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).output.trimmed();
    QTest::newRow("package name") << QStringLiteral("Package")
                                  << QStringLiteral("^colour-explorer$");
    QTest::newRow("version") << QStringLiteral("Version")
                             << QStringLiteral("^%1$").arg(QRegularExpression::escape(version));
    QTest::newRow("architecture of this machine")
        << QStringLiteral("Architecture") << QStringLiteral("^%1$").arg(architecture);
    // dpkg-shlibdeps writes each library's package with the least version
    // that provides the symbols the program uses.
    QTest::newRow("depends on Qt Widgets as shlibdeps found it")
        << QStringLiteral("Depends")
        << QStringLiteral(R"((^|, )libqt6widgets6 \(>= 6[.0-9]+\)(,|$))");
    QTest::newRow("depends on the C library as shlibdeps found it")
        << QStringLiteral("Depends") << QStringLiteral(R"((^|, )libc6 \(>= 2[.0-9]+\)(,|$))");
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

    const Finished notes = run(QStringLiteral("readelf"),
                               {QStringLiteral("--notes"), QStringLiteral("--wide"), program});
    QCOMPARE(notes.exitCode, 0);
    const QRegularExpressionMatch note
        = QRegularExpression(QStringLiteral("Packaging Metadata: (\\{.*\\})")).match(notes.output);
    QVERIFY2(note.hasMatch(), qPrintable(notes.output));
    QJsonParseError error;
    const QJsonObject metadata
        = QJsonDocument::fromJson(note.captured(1).toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(metadata.value(u"type").toString(), QStringLiteral("deb"));
    QCOMPARE(metadata.value(u"name").toString(), QStringLiteral("colour-explorer"));
    QCOMPARE(metadata.value(QStringLiteral("version")).toString(), version);
}

void tst_Package::packagedProgramShowsItsWindow()
{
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
    QVERIFY(!startupWMClass.isEmpty());
    QVERIFY2(wmClass.trimmed().endsWith(QStringLiteral(", \"%1\"").arg(startupWMClass)),
             qPrintable(wmClass));
}

// Packaged again, seconds later, the package is the same to the byte.
void tst_Package::packageIsReproducible()
{
    const QString again = scratch.filePath(QStringLiteral("again"));
    Finished cpack = runCpack(again);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
    QFile first(deb);
    QFile second(again + u'/' + QFileInfo(deb).fileName());
    QVERIFY(first.open(QIODevice::ReadOnly));
    QVERIFY2(second.open(QIODevice::ReadOnly), qPrintable(second.fileName()));
    QVERIFY(first.readAll() == second.readAll());
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
