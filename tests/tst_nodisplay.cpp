/*
 * Runs the built program as a child process in hand-made environments and compares the line it
 * leaves on standard error with an expected text. withDisplay makes the environment, lineOf runs
 * the program in it and reduces the outcome to a string, and the constants hold wording that the
 * data tables join into whole lines. A run that goes wrong in another way comes back as a text in
 * brackets, so it fails in the same comparison. Two tests run the program in place;
 * lineNamesWhatFailed runs a copy in a temporary folder, where it can choose which platform
 * plugins Qt finds.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Started where there is no display to show the window on, or where Qt
// cannot use the one there is, the program says so in one line and ends with
// status 1: no abort, no core dump. The line is about the windowing system
// that the user runs it on.
class tst_NoDisplay : public QObject
{
    Q_OBJECT

private slots:
    void saysSoAndEnds_data();
    void saysSoAndEnds();
    void noScreen();
    void lineNamesWhatFailed_data();
    void lineNamesWhatFailed();
};

namespace {

// Where lineNamesWhatFailed links the Wayland plugin: under the folder that qt.conf names, in
// "platforms" beside the executable, where Qt looks as well, or in neither.
enum class WaylandPlugin { InQtsPluginFolder, InProgramFolder, Nowhere };

// The program's environment with only the variables given set of those that
// choose a display.
QProcessEnvironment withDisplay(const QString &display, const QString &waylandDisplay = {},
                                const QString &platform = {})
{
    // The rest of the caller's environment is kept, but its own display and plugin settings are
    // taken out first. Otherwise the desktop session that runs the test could give the program a
    // display that works.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                             "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"})
        environment.remove(QString::fromLatin1(name));
    const std::pair<const char *, QString> settings[] = {
        {"DISPLAY", display}, {"WAYLAND_DISPLAY", waylandDisplay}, {"QT_QPA_PLATFORM", platform}};
    for (const auto &[name, value] : settings) {
        // An empty value leaves the variable unset, which is not the same as setting it to
        // nothing: one of the expected lines says that the variables are unset.
        if (!value.isEmpty())
            environment.insert(QString::fromLatin1(name), value);
    }
    return environment;
}

// Runs the program, which must end with status 1, and returns what it wrote
// on standard error, which must be one line.
QString lineOf(const QString &program, const QProcessEnvironment &environment)
{
    QProcess run;
    run.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    run.start(program, {});
    // The limit turns a hang into a failed comparison. The QProcess kills a child that still runs
    // when it goes out of scope.
    if (!run.waitForFinished(20000))
        return QStringLiteral("(still running after 20 s)");
    qInfo("ended after %lld ms", clock.elapsed());
    // An abort counts as a crash exit and is turned down here whatever exit code goes with it.
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 1)
        return QStringLiteral("(ended with status %1)").arg(run.exitCode());
    if (!run.readAllStandardOutput().isEmpty())
        return QStringLiteral("(wrote to standard output)");
    const QString error = QString::fromLocal8Bit(run.readAllStandardError());
    // The text must end with its only newline: "a\n" passes, while "a", "a\nb" and "a\nb\n" do
    // not. Extra warnings from Qt would therefore fail the test too.
    if (!error.endsWith(u'\n') || error.count(u'\n') != 1)
        return QStringLiteral("(wrote more or less than one line: %1)").arg(error);
    return error.chopped(1);
}

const QString waylandMissing = QStringLiteral(
    "colour-explorer: Qt's Wayland support is missing; install the qt6-wayland package.");
const QString waylandMissingOrX
    = QStringLiteral("colour-explorer: Qt's Wayland support is missing; install the qt6-wayland "
                     "package, or point DISPLAY at a running X server.");
const QString noWaylandDisplay = QStringLiteral(
    "colour-explorer: cannot connect to the Wayland display; start it in a desktop session, or "
    "point WAYLAND_DISPLAY at a running Wayland compositor.");
// Begins with a semicolon because it is the tail of a line: the rows put it after noXDisplay,
// noDisplay or a text of their own.
const QString orPointDisplay = QStringLiteral(
    "; start it in a desktop session, or point DISPLAY at a running X server (for example one "
    "started with Xvfb).");
const QString noXDisplay = QStringLiteral("colour-explorer: cannot connect to the X display");
const QString noDisplay = QStringLiteral("colour-explorer: cannot connect to the display");

// The name asked for comes with its quotation marks already in it, so that a leading space stays
// visible in the line. The list of plugins defaults to xcb, the one plugin that
// lineNamesWhatFailed links for every row.
QString noPlugin(const char *asked, const char *has = "xcb")
{
    return QStringLiteral("colour-explorer: Qt has no platform plugin %1, which QT_QPA_PLATFORM "
                          "asks for; it has %2.")
        .arg(QLatin1String(asked), QLatin1String(has));
}

} // namespace

void tst_NoDisplay::saysSoAndEnds_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("line");

    // Both variables stay unset here, since saysSoAndEnds passes on only the display.
    QTest::newRow("no display set")
        << QString()
        << QStringLiteral("colour-explorer: no display to show its window on (DISPLAY and "
                          "WAYLAND_DISPLAY are unset)")
            + orPointDisplay;
    // This relies on no X server answering at display number 4093.
    QTest::newRow("a display that is not there")
        << QStringLiteral(":4093") << noXDisplay + orPointDisplay;
}

void tst_NoDisplay::noScreen()
{
    // The text after the colon is an argument to the linuxfb plugin and names a framebuffer device
    // that does not exist. The platform is found, but it comes up without a screen, which is a
    // different failure from a refused connection.
    QProcessEnvironment environment
        = withDisplay({}, {}, QStringLiteral("linuxfb:fb=/nonexistent/fb0"));
    QCOMPARE(lineOf(QStringLiteral(COLOUR_EXPLORER), environment),
             QStringLiteral("colour-explorer: Qt's linuxfb platform has no screen to show the "
                            "window on."));
}

void tst_NoDisplay::saysSoAndEnds()
{
    QFETCH(QString, display);
    QFETCH(QString, line);

    QCOMPARE(lineOf(QStringLiteral(COLOUR_EXPLORER), withDisplay(display)), line);
}

void tst_NoDisplay::lineNamesWhatFailed_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("waylandDisplay");
    QTest::addColumn<WaylandPlugin>("plugin");
    QTest::addColumn<QString>("line");

    const QString x = QStringLiteral(":4093");
    const QString xcb = QStringLiteral("xcb");
    const QString wayland = QStringLiteral("wayland");
    // clang-format off
    QTest::newRow("Wayland display, no plugin")
        << QString() << QString() << true << WaylandPlugin::Nowhere << waylandMissingOrX;
    // Here the plugin can be loaded and the connection is what fails, so the line speaks of the
    // display and no longer of a package to install.
    QTest::newRow("Wayland display, plugin in Qt's folder")
        << QString() << QString() << true << WaylandPlugin::InQtsPluginFolder << noWaylandDisplay;
    QTest::newRow("Wayland display, plugin in the program's folder")
        << QString() << QString() << true << WaylandPlugin::InProgramFolder << noWaylandDisplay;
    QTest::newRow("both displays, no plugin")
        << QString() << x << true << WaylandPlugin::Nowhere << waylandMissingOrX;
    // No platform was asked for and both displays fail, so the line names neither system.
    QTest::newRow("both displays, plugin in Qt's folder")
        << QString() << x << true << WaylandPlugin::InQtsPluginFolder << noDisplay + orPointDisplay;
    // Asking for xcb leaves Wayland out of the line, even though its display is set and its plugin
    // is missing. The note about DISPLAY goes between the failure and the advice; the next row
    // sets DISPLAY and so has no note.
    QTest::newRow("X asked for, Wayland display only, no plugin")
        << xcb << QString() << true << WaylandPlugin::Nowhere
        << noXDisplay + QStringLiteral(" (DISPLAY is unset)") + orPointDisplay;
    QTest::newRow("X asked for, both displays, plugin in Qt's folder")
        << xcb << x << true << WaylandPlugin::InQtsPluginFolder << noXDisplay + orPointDisplay;
    // With only Wayland asked for, pointing DISPLAY at an X server would not help, so the shorter
    // text without that advice is expected.
    QTest::newRow("Wayland asked for, X display only, no plugin")
        << wayland << x << false << WaylandPlugin::Nowhere << waylandMissing;
    QTest::newRow("Wayland asked for, X display only, plugin in the program's folder")
        << wayland << x << false << WaylandPlugin::InProgramFolder << noWaylandDisplay;
    QTest::newRow("Wayland asked for, both displays, plugin in Qt's folder")
        << wayland << x << true << WaylandPlugin::InQtsPluginFolder << noWaylandDisplay;
    // A list is tried in its order; the advice is about the displays in it.
    QTest::newRow("Wayland or X asked for, both displays, no plugin")
        << QStringLiteral("wayland;xcb") << x << true << WaylandPlugin::Nowhere
        << waylandMissingOrX;
    // The reverse order with DISPLAY unset leads to the same line, because the list names both
    // systems.
    QTest::newRow("X or Wayland asked for, Wayland display only, no plugin")
        << QStringLiteral("xcb;wayland") << QString() << true << WaylandPlugin::Nowhere
        << waylandMissingOrX;
    // Qt matches a platform's name whatever its case (and names it in lower
    // case), but not with a space.
    QTest::newRow("x11 asked for")
        << QStringLiteral("x11") << x << false << WaylandPlugin::Nowhere << noPlugin("\"x11\"");
    QTest::newRow("X11 asked for")
        << QStringLiteral("X11") << x << false << WaylandPlugin::Nowhere << noPlugin("\"x11\"");
    // The space stays inside the quotation marks, which shows why this name does not match xcb.
    QTest::newRow("\" xcb\" asked for")
        << QStringLiteral(" xcb") << x << false << WaylandPlugin::Nowhere << noPlugin("\" xcb\"");
    // The line is about x11, the first name in the list, although the plugin for the second is
    // there. That plugin is also why the list of what Qt has grows to two names.
    QTest::newRow("x11 or Wayland asked for, Wayland display, plugin in Qt's folder")
        << QStringLiteral("x11;wayland") << x << true << WaylandPlugin::InQtsPluginFolder
        << noPlugin("\"x11\"", "wayland, xcb");
    // Arguments after a colon go to the plugin: the advice is about the
    // platform named before it.
    QTest::newRow("Wayland with an argument asked for, X display only, plugin in Qt's folder")
        << QStringLiteral("wayland:nowhere") << x << false << WaylandPlugin::InQtsPluginFolder
        << noWaylandDisplay;
    QTest::newRow("X with arguments asked for, Wayland display, plugin in Qt's folder")
        << QStringLiteral("xcb:nograb:dograb") << x << true << WaylandPlugin::InQtsPluginFolder
        << noXDisplay + orPointDisplay;
    // Unlike X11 above, this name matches a plugin once its case is ignored, so the run gets as
    // far as the connection and fails there.
    QTest::newRow("XCB asked for")
        << QStringLiteral("XCB") << x << false << WaylandPlugin::Nowhere
        << noXDisplay + orPointDisplay;
    // clang-format on
}

// The program runs as a copy of its own whose qt.conf points Qt at a plugin
// folder with the X11 plugin, and the Wayland plugin where the row puts it.
// No Wayland display is there to connect to.
void tst_NoDisplay::lineNamesWhatFailed()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(bool, waylandDisplay);
    QFETCH(WaylandPlugin, plugin);
    QFETCH(QString, line);

    // The folder and all in it are removed when this goes out of scope, which is after lineOf has
    // waited for the program.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir folder(dir.path());
    const QString program = folder.filePath(QStringLiteral("colour-explorer"));
    // A copy and not a link: Qt on Linux finds the program's folder from the real path of the
    // executable, so a link would lead it back to the original folder, past the qt.conf written
    // below.
    QVERIFY(QFile::copy(QStringLiteral(COLOUR_EXPLORER), program));
    QVERIFY(folder.mkpath(QStringLiteral("plugins/platforms")));
    const QString platforms = QStringLiteral(QT_PLUGINS_DIR "/platforms/");
    QVERIFY(QFile::link(platforms + QStringLiteral("libqxcb.so"),
                        folder.filePath(QStringLiteral("plugins/platforms/libqxcb.so"))));
    const QString waylandPlugin = QStringLiteral("libqwayland-generic.so");
    if (plugin == WaylandPlugin::InQtsPluginFolder) {
        QVERIFY(QFile::link(platforms + waylandPlugin,
                            folder.filePath(QStringLiteral("plugins/platforms/") + waylandPlugin)));
    } else if (plugin == WaylandPlugin::InProgramFolder) {
        QVERIFY(folder.mkpath(QStringLiteral("platforms")));
        QVERIFY(QFile::link(platforms + waylandPlugin,
                            folder.filePath(QStringLiteral("platforms/") + waylandPlugin)));
    }
    QFile conf(folder.filePath(QStringLiteral("qt.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The path is absolute, so the plugin folder does not depend on where the program is started.
    conf.write("[Paths]\nPlugins=" + folder.filePath(QStringLiteral("plugins")).toLocal8Bit()
               + '\n');
    // Closing writes out the buffered text before the child process starts and reads the file.
    conf.close();

    QProcessEnvironment environment = withDisplay(
        display, waylandDisplay ? QStringLiteral("no-compositor") : QString(), platform);
    // A Wayland display given as a plain name is a socket in this folder. Pointing it at the
    // temporary folder, which holds no such socket, makes "no-compositor" fail even when the
    // user's session runs a compositor.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    QCOMPARE(lineOf(program, environment), line);
}

// The guiless main makes no GUI application, so the test itself can run on a machine without a
// display.
QTEST_GUILESS_MAIN(tst_NoDisplay)
#include "tst_nodisplay.moc"
