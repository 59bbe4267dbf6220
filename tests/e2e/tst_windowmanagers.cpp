#include "expectedwindow.h"
#include "programonxvfb.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The window under real X11 window managers, on a desktop whose dock leaves
// a work area smaller than the screen: where its frame opens, that it does
// not move once it shows, that it stays where the user puts it (and, under a
// window manager of the tests' own that places every window itself, where
// that put it), what the window manager offers on it, that nothing a user or
// a pager asks for changes its size, that its close button ends the
// program, and that it has the keys as it shows. Under tiling window
// managers driven through commands of their own (i3, awesome): that it
// floats, that their full screen leaves it at its size where it was, and
// that their close ends the program.
class tst_WindowManagers : public QObject
{
    Q_OBJECT

private slots:
    void frameIsCentred_data();
    void frameIsCentred();
    void frameStartsOnASmallScreen_data();
    void frameStartsOnASmallScreen();
    void moveIsKeptWhenAFrameComesLater_data();
    void moveIsKeptWhenAFrameComesLater();
    void placeChosenByTheWindowManagerIsKept_data();
    void placeChosenByTheWindowManagerIsKept();
    void closeIsOffered_data() { windowManagers(); }
    void closeIsOffered();
    void sizeStaysFixed_data();
    void sizeStaysFixed();
    void insistentFullScreenIsLetBe_data();
    void insistentFullScreenIsLetBe();
    void closeButtonEndsTheProgram_data();
    void closeButtonEndsTheProgram();
    void firstKeyMovesABar_data();
    void firstKeyMovesABar();
    void windowFloats_data() { windowManagersWithOwnCommands(); }
    void windowFloats();
    void ownFullScreenCommandIsUndone_data() { windowManagersWithOwnCommands(); }
    void ownFullScreenCommandIsUndone();
    void ownCloseCommandEndsTheProgram_data() { windowManagersWithOwnCommands(); }
    void ownCloseCommandEndsTheProgram();

private:
    void windowManagers();
    void windowManagersWithOwnCommands();
};

namespace {

// xfwm4 reads its settings from xfconf over D-Bus and gives up without it;
// marco starts its desktop's accessibility bus on it.
const QMap<QString, WindowManager> byName = {
    {QStringLiteral("openbox"), {{QStringLiteral("openbox"), QStringLiteral("--sm-disable")}}},
    {QStringLiteral("metacity"),
     {{QStringLiteral("metacity"), QStringLiteral("--sm-disable"),
       QStringLiteral("--compositor=none")}}},
    {QStringLiteral("xfwm4"),
     {{QStringLiteral("xfwm4"), QStringLiteral("--compositor=off"),
       QStringLiteral("--sm-client-disable")},
      true}},
    {QStringLiteral("kwin_x11"), {{QStringLiteral("kwin_x11")}}},
    {QStringLiteral("marco"),
     {{QStringLiteral("marco"), QStringLiteral("--sm-disable"), QStringLiteral("--no-composite")},
      true}},
    {QStringLiteral("muffin"),
     {{QStringLiteral("muffin"), QStringLiteral("--sm-disable"), QStringLiteral("--x11")}, true}},
};

// Window managers that publish no work area and no allowed actions, driven
// through commands of their own as their users' keys drive them: their IPC
// tells when they have started (and, for i3, which has no "above" state to
// toggle, when it has caught up). awesome runs the rc.lua Debian ships, with
// its title bar, over a D-Bus of the session's own.
struct OwnCommands
{
    WindowManager windowManager;
    QStringList floating;
    QStringList fullScreen;
    QStringList close;
};

// i3 reads a configuration of the test's own, in a temporary folder, with
// nothing in it but where its IPC socket goes (that folder): Debian's
// /etc/i3/config would start the wizard that writes a user's own and a bar,
// neither of which a window needs.
QString i3Config()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config"));
    if (!QFile::exists(path)) {
        QFile config(path);
        if (!config.open(QIODevice::WriteOnly))
            return {};
        config.write("# i3 config file (v4)\nipc-socket "
                     + folder.filePath(QStringLiteral("ipc")).toLocal8Bit() + '\n');
    }
    return path;
}

const QStringList i3Msg = {QStringLiteral("i3-msg"), QStringLiteral("-q")};
const QString awesomeClient = QStringLiteral("awesome-client");

const QMap<QString, OwnCommands> withOwnCommands = {
    {QStringLiteral("i3"),
     {{{QStringLiteral("i3")},
       false,
       {QStringLiteral("i3-msg"), QStringLiteral("-t"), QStringLiteral("get_version")}},
      {QStringLiteral("i3-msg"), QStringLiteral("-t"), QStringLiteral("get_tree")},
      i3Msg + QStringList {QStringLiteral("fullscreen"), QStringLiteral("enable")},
      i3Msg + QStringList {QStringLiteral("kill")}}},
    {QStringLiteral("awesome"),
     {{{QStringLiteral("awesome"), QStringLiteral("-c"), QStringLiteral("/etc/xdg/awesome/rc.lua")},
       true,
       {awesomeClient, QStringLiteral("return 1")}},
      {awesomeClient, QStringLiteral("return client.focus.floating")},
      {awesomeClient, QStringLiteral("client.focus.fullscreen = true")},
      {awesomeClient, QStringLiteral("client.focus:kill()")}}},
};

WindowManager windowManagerNamed(const QString &name)
{
    if (byName.contains(name))
        return byName.value(name);
    WindowManager windowManager = withOwnCommands.value(name).windowManager;
    if (name == QLatin1String("i3"))
        windowManager.command << QStringLiteral("-c") << i3Config();
    return windowManager;
}

QStringList everyName()
{
    return byName.keys() + withOwnCommands.keys();
}

// The window's frame, as the window manager tells it; where it tells none
// (i3), the window it put the window in.
QRect frameOf(const ProgramOnXvfb &session)
{
    return session.supports("_NET_FRAME_EXTENTS")
        ? session.geometry().marginsAdded(session.frameExtents())
        : session.topLevelGeometry();
}

bool isFramed(const ProgramOnXvfb &session)
{
    return session.supports("_NET_FRAME_EXTENTS")
        ? !session.frameExtents().isNull()
        : session.topLevelGeometry() != session.geometry();
}

// Where the frame is centred: in the work area the window manager publishes.
// i3 and awesome publish none: i3 centres a floating window's frame on the
// screen, and awesome keeps the frame where the program centred it there.
QRect centringArea(const ProgramOnXvfb &session)
{
    const QRect area = session.workArea();
    return area.isNull() ? QRect(QPoint(0, 0), session.screenSize()) : area;
}

// How far the frame's centre lies from the work area's, in whole pixels
// (Qt's QRect::center() would round both down).
QPoint offCentre(const QRect &frame, const QRect &area)
{
    return QPoint(frame.x() * 2 + frame.width() - area.x() * 2 - area.width(),
                  frame.y() * 2 + frame.height() - area.y() * 2 - area.height())
        / 2;
}

// Whether the window stands where a user moved it. Window managers put the
// client area's corner at the point, or the frame's, and metacity, adopting
// a window that was there before it, a few pixels further.
bool movedTo(const ProgramOnXvfb &session, QPoint point)
{
    constexpr int slack = 8;
    const QMargins extents = session.frameExtents();
    return QRect(point - QPoint(slack, slack),
                 QSize(extents.left() + 2 * slack + 1, extents.top() + 2 * slack + 1))
        .contains(session.geometry().topLeft());
}

bool everyoneHasCaughtUp(const ProgramOnXvfb &session)
{
    return session.windowManagerHasCaughtUp() && session.programHasCaughtUp()
        && session.windowManagerHasCaughtUp();
}

QString describe(const ProgramOnXvfb &session)
{
    const QMargins extents = session.frameExtents();
    const QRect client = session.geometry();
    const QRect frame = frameOf(session);
    return QStringLiteral(
               "client %1,%2 %3x%4, frame extents %5,%6,%7,%8, work area %9, states %10, frame %11")
        .arg(client.x())
        .arg(client.y())
        .arg(client.width())
        .arg(client.height())
        .arg(extents.left())
        .arg(extents.right())
        .arg(extents.top())
        .arg(extents.bottom())
        .arg(QStringLiteral("%1,%2 %3x%4")
                 .arg(session.workArea().x())
                 .arg(session.workArea().y())
                 .arg(session.workArea().width())
                 .arg(session.workArea().height()))
        .arg(session.states().join(QLatin1Char(' ')))
        .arg(QStringLiteral("%1,%2 %3x%4")
                 .arg(frame.x())
                 .arg(frame.y())
                 .arg(frame.width())
                 .arg(frame.height()));
}

QString describePlaces(const QList<QPoint> &places)
{
    QStringList each;
    for (const QPoint place : places)
        each << QStringLiteral("%1,%2").arg(place.x()).arg(place.y());
    return QStringLiteral("the frame stood at ") + each.join(QStringLiteral(", then "));
}

} // namespace

void tst_WindowManagers::windowManagers()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : byName.keys())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_WindowManagers::windowManagersWithOwnCommands()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : withOwnCommands.keys())
        QTest::newRow(qPrintable(name)) << name;
}

// scripts/test.sh installs every window manager here, so CI never skips one.
#define START_SESSION(session)                                                                     \
    QFETCH(QString, name);                                                                         \
    if (QStandardPaths::findExecutable(name).isEmpty()) {                                          \
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"),                                                \
                 qPrintable(name + QLatin1String(" is missing")));                                 \
        QSKIP("not installed");                                                                    \
    }                                                                                              \
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER), {}, windowManagerNamed(name));          \
    QVERIFY(session.isShown())

void tst_WindowManagers::frameIsCentred_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("scale");
    for (const QString &name : everyName())
        QTest::newRow(qPrintable(name)) << name << QString();
    // Under a scale the frame is learnt once the window shows (the X window
    // manager tells it in the screen's pixels, and mutter's estimate is off
    // then): the window is centred all the same.
    QTest::newRow("openbox, scale 1.25") << QStringLiteral("openbox") << QStringLiteral("1.25");
}

// Centred from the moment the window shows: a frame that moves once the
// window is on the screen is a jump that the user sees.
void tst_WindowManagers::frameIsCentred()
{
    QFETCH(QString, name);
    QFETCH(QString, scale);
    if (QStandardPaths::findExecutable(name).isEmpty()) {
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"),
                 qPrintable(name + QLatin1String(" is missing")));
        QSKIP("not installed");
    }
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER), scale, windowManagerNamed(name));
    QVERIFY(session.isShown());

    QTRY_VERIFY2_WITH_TIMEOUT(isFramed(session), qPrintable(describe(session)), testTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(offCentre(frameOf(session), centringArea(session)).manhattanLength()
                                  <= 1,
                              qPrintable(describe(session)), testTimeoutMs);
    QCOMPARE(session.geometry().size(), clientSize * (scale.isEmpty() ? 1.0 : scale.toDouble()));
    QVERIFY(everyoneHasCaughtUp(session));
    if (!scale.isEmpty())
        return;
    const QList<QPoint> places = session.framePlacesSinceMap();
    QEXPECT_FAIL("kwin_x11", "kwin_x11 tells no frame before the window maps", Continue);
    QEXPECT_FAIL("awesome", "awesome tells no frame before the window maps", Continue);
    QEXPECT_FAIL("i3", "i3 maps its frame where the client area was asked to be, then centres it",
                 Continue);
    QEXPECT_FAIL("muffin",
                 "muffin maps its frame where the client area was asked to be, then moves it up",
                 Continue);
    QVERIFY2(places.size() == 1, qPrintable(describePlaces(places)));
}

void tst_WindowManagers::frameStartsOnASmallScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("screen");
    for (const QSize screen : {QSize(640, 480), QSize(800, 600)}) {
        const QByteArray size
            = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::addRow("no window manager, %s", size.constData()) << QString() << screen;
        for (const QString &name : byName.keys())
            QTest::addRow("%s, %s", qPrintable(name), size.constData()) << name << screen;
    }
}

// On a screen too small for the window, its frame starts at the work area's
// top-left corner along each side it does not fit, so that the title bar
// can be grabbed; along a side where it fits, it is centred. xfwm4 maximizes
// a window larger than the work area both ways, which keeps the window at
// its one size with its title bar at the top of the area.
void tst_WindowManagers::frameStartsOnASmallScreen()
{
    QFETCH(QString, name);
    QFETCH(QSize, screen);
    if (!name.isEmpty() && QStandardPaths::findExecutable(name).isEmpty()) {
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"),
                 qPrintable(name + QLatin1String(" is missing")));
        QSKIP("not installed");
    }
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER), {}, byName.value(name), screen);
    QVERIFY(session.isShown());
    if (!name.isEmpty()) {
        QTRY_VERIFY2_WITH_TIMEOUT(!session.frameExtents().isNull(), qPrintable(describe(session)),
                                  testTimeoutMs);
    }
    const QRect area = name.isEmpty() ? QRect(QPoint(0, 0), screen) : session.workArea();

    const auto inPlace = [&] {
        const QRect frame = frameOf(session);
        if (name == QLatin1String("xfwm4")
            && session.states().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"))) {
            return area.contains(frame.topLeft())
                && frame.top() + session.frameExtents().top() <= area.bottom();
        }
        const QPoint off = offCentre(frame, area);
        const bool xPlaced
            = frame.width() > area.width() ? frame.left() == area.left() : qAbs(off.x()) <= 1;
        const bool yPlaced
            = frame.height() > area.height() ? frame.top() == area.top() : qAbs(off.y()) <= 1;
        return xPlaced && yPlaced;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(inPlace(), qPrintable(describe(session)), testTimeoutMs);
    QVERIFY(name.isEmpty() ? session.programHasCaughtUp() : everyoneHasCaughtUp(session));
    QVERIFY2(inPlace(), qPrintable(describe(session)));
    QCOMPARE(session.geometry().size(), clientSize);
}

void tst_WindowManagers::moveIsKeptWhenAFrameComesLater_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("decorationsLater");
    for (const QString &name : byName.keys())
        QTest::addRow("%s started later", qPrintable(name)) << name << false;
    QTest::newRow("openbox, decorations turned on") << QStringLiteral("openbox") << true;
}

// The user moves the window before it has a frame: on a desktop without a
// window manager yet, or under openbox set to leave windows undecorated until
// a key turns their decorations on. The frame that comes later, and the
// user's next move, leave it where the user put it.
void tst_WindowManagers::moveIsKeptWhenAFrameComesLater()
{
    QFETCH(QString, name);
    QFETCH(bool, decorationsLater);
    if (QStandardPaths::findExecutable(name).isEmpty()) {
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"),
                 qPrintable(name + QLatin1String(" is missing")));
        QSKIP("not installed");
    }
    WindowManager windowManager = byName.value(name);
    QTemporaryDir config;
    if (decorationsLater) {
        QFile rc(config.filePath(QStringLiteral("rc.xml")));
        QVERIFY(rc.open(QIODevice::WriteOnly));
        rc.write(R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><keepBorder>no</keepBorder></theme>
  <keyboard><keybind key="F12"><action name="ToggleDecorations"/></keybind></keyboard>
  <applications><application class="*"><decor>no</decor></application></applications>
</openbox_config>
)");
        rc.close();
        windowManager.command << QStringLiteral("--config-file") << rc.fileName();
    }
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER), {},
                          decorationsLater ? windowManager : WindowManager());
    QVERIFY(session.isShown());
    QVERIFY(session.frameExtents().isNull());

    const QPoint moved(100, 100);
    QVERIFY(session.xdotool({QStringLiteral("windowmove"), QStringLiteral("%w"),
                             QString::number(moved.x()), QString::number(moved.y())}));
    QTRY_COMPARE_WITH_TIMEOUT(session.geometry().topLeft(), moved, testTimeoutMs);
    if (decorationsLater)
        QVERIFY(session.xdotool({QStringLiteral("key"), QStringLiteral("F12")}));
    else
        QVERIFY(session.startWindowManager(windowManager));
    QTRY_VERIFY2_WITH_TIMEOUT(!session.frameExtents().isNull(), qPrintable(describe(session)),
                              testTimeoutMs);
    QVERIFY(everyoneHasCaughtUp(session));
    QVERIFY2(movedTo(session, moved), qPrintable(describe(session)));

    const QPoint movedAgain(200, 150);
    QVERIFY(session.xdotool({QStringLiteral("windowmove"), QStringLiteral("%w"),
                             QString::number(movedAgain.x()), QString::number(movedAgain.y())}));
    QTRY_VERIFY2_WITH_TIMEOUT(movedTo(session, movedAgain), qPrintable(describe(session)),
                              testTimeoutMs);
    QVERIFY(everyoneHasCaughtUp(session));
    QVERIFY2(movedTo(session, movedAgain), qPrintable(describe(session)));
}

void tst_WindowManagers::placeChosenByTheWindowManagerIsKept_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("frame told once placed") << QStringList {QStringLiteral(PLACING_WINDOW_MANAGER)};
    QTest::newRow("frame told before the map, placed as openbox does") << QStringList {
        QStringLiteral(PLACING_WINDOW_MANAGER), QStringLiteral("--answer-frame-request")};
}

// A window manager that puts every window where it likes, whatever the
// window asked for (one of the tests' own, which puts each at the work
// area's top-left corner): the window stays where it was put. Whether the
// window manager tells the frame only once it has placed the window, or
// before the window maps and then, as openbox told to place every window
// does, first at the place the window asked for.
void tst_WindowManagers::placeChosenByTheWindowManagerIsKept()
{
    QFETCH(QStringList, command);
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER), {}, WindowManager {command});
    QVERIFY(session.isShown());
    QVERIFY(!session.frameExtents().isNull());
    QVERIFY(everyoneHasCaughtUp(session));
    QVERIFY2(frameOf(session).topLeft() == session.workArea().topLeft(),
             qPrintable(describe(session)));

    // The user moves it onto the place where the window first asked to be,
    // with its client area centred: it stays there too.
    const QRect area = session.workArea();
    const QPoint asked = area.topLeft()
        + QPoint((area.width() - clientSize.width()) / 2, (area.height() - clientSize.height()) / 2)
        + QPoint(0, session.frameExtents().top());
    QVERIFY(session.xdotool({QStringLiteral("windowmove"), QStringLiteral("%w"),
                             QString::number(asked.x()), QString::number(asked.y())}));
    QTRY_COMPARE_WITH_TIMEOUT(session.geometry().topLeft(), asked, testTimeoutMs);
    QVERIFY(everyoneHasCaughtUp(session));
    QVERIFY2(session.geometry().topLeft() == asked, qPrintable(describe(session)));
}

void tst_WindowManagers::closeIsOffered()
{
    START_SESSION(session);

    QTRY_VERIFY2_WITH_TIMEOUT(
        session.allowedActions().contains(QLatin1String("_NET_WM_ACTION_CLOSE")),
        qPrintable(session.allowedActions().join(QLatin1Char(' '))), testTimeoutMs);
}

void tst_WindowManagers::sizeStaysFixed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("request");
    for (const QString &name : byName.keys()) {
        for (const char *request : {"keyboard resize", "1000x700", "maximize", "full screen"}) {
            QTest::addRow("%s, %s", qPrintable(name), request)
                << name << QString::fromLatin1(request);
        }
    }
}

void tst_WindowManagers::sizeStaysFixed()
{
    START_SESSION(session);
    QFETCH(QString, request);
    QTRY_VERIFY2_WITH_TIMEOUT(offCentre(frameOf(session), session.workArea()).manhattanLength() <= 1
                                  && !session.frameExtents().isNull(),
                              qPrintable(describe(session)), testTimeoutMs);

    if (request == QLatin1String("keyboard resize")) {
        QVERIFY(session.requestKeyboardResize());
        QVERIFY(session.xdotool({QStringLiteral("key"), QStringLiteral("Right"),
                                 QStringLiteral("Right"), QStringLiteral("Down"),
                                 QStringLiteral("Down"), QStringLiteral("Return")}));
        QVERIFY(session.windowManagerHasCaughtUp());
    } else if (request == QLatin1String("1000x700")) {
        QVERIFY(session.xdotool({QStringLiteral("windowsize"), QStringLiteral("%w"),
                                 QStringLiteral("1000"), QStringLiteral("700")}));
        QVERIFY(session.windowManagerHasCaughtUp());
    } else if (request == QLatin1String("maximize")) {
        QVERIFY(
            session.requestState("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"));
    } else {
        QVERIFY(session.requestState("_NET_WM_STATE_FULLSCREEN"));
    }

    // A window manager that granted the request has done so by now; the
    // program then undoes it.
    const auto unchanged = [&] {
        const QStringList states = session.states();
        return session.geometry().size() == clientSize
            && !states.contains(QLatin1String("_NET_WM_STATE_FULLSCREEN"))
            && !states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"))
            && !states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(unchanged(), qPrintable(describe(session)), testTimeoutMs);
}

// Of these window managers, metacity grants no full screen to a window of
// one size; xfwm4 answers no state request for a full-screen window, so the
// test could not tell when it has caught up.
void tst_WindowManagers::insistentFullScreenIsLetBe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("askedAgainLater");
    for (const char *name : {"kwin_x11", "openbox"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    QTest::newRow("openbox, asked again after leaving full screen and a pause")
        << QStringLiteral("openbox") << true;
}

// A tool that asks for full screen again each time the program has undone it
// gets its way after three undos. A request that comes later than the
// program allows between insisting ones, ten seconds, starts anew: it is
// undone.
void tst_WindowManagers::insistentFullScreenIsLetBe()
{
    START_SESSION(session);
    QFETCH(bool, askedAgainLater);
    QTRY_VERIFY2_WITH_TIMEOUT(offCentre(frameOf(session), session.workArea()).manhattanLength() <= 1
                                  && !session.frameExtents().isNull(),
                              qPrintable(describe(session)), testTimeoutMs);

    const auto fullScreen
        = [&] { return session.states().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")); };
    const auto insist = [&] {
        return session.requestState("_NET_WM_STATE_FULLSCREEN") && everyoneHasCaughtUp(session);
    };
    int undone = 0;
    while (undone <= 5) {
        QVERIFY(insist());
        if (fullScreen())
            break;
        ++undone;
    }
    QCOMPARE(undone, 3);
    if (!askedAgainLater)
        return;

    QVERIFY(session.requestStateRemoved("_NET_WM_STATE_FULLSCREEN"));
    QVERIFY(everyoneHasCaughtUp(session));
    QVERIFY2(!fullScreen(), qPrintable(describe(session)));
    // The program measures the time between requests on the monotonic
    // clock, which nothing but waiting moves on.
    constexpr int insistingWithinMs = 10000;
    QTest::qWait(insistingWithinMs + 500);
    QVERIFY(insist());
    QVERIFY2(!fullScreen() && session.geometry().size() == clientSize,
             qPrintable(describe(session)));
}

void tst_WindowManagers::closeButtonEndsTheProgram_data()
{
    windowManagers();
    QTest::newRow("awesome") << QStringLiteral("awesome");
}

// Each of these window managers puts the close button last on the right of
// the title bar, about as wide as the bar is high (awesome, with the title
// bar its rc.lua gives every window). i3 draws no buttons.
void tst_WindowManagers::closeButtonEndsTheProgram()
{
    START_SESSION(session);
    QTRY_VERIFY2_WITH_TIMEOUT(offCentre(frameOf(session), centringArea(session)).manhattanLength()
                                      <= 1
                                  && !session.frameExtents().isNull(),
                              qPrintable(describe(session)), testTimeoutMs);

    const QRect frame = frameOf(session);
    const int titleBar = session.frameExtents().top();
    QSignalSpy finished(&session.program(), &QProcess::finished);
    QVERIFY(
        session.xdotool({QStringLiteral("mousemove"), QString::number(frame.right() - titleBar / 2),
                         QString::number(frame.top() + titleBar / 2), QStringLiteral("click"),
                         QStringLiteral("1")}));
    QVERIFY(finished.wait(testTimeoutMs));
    QCOMPARE(session.program().exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.program().exitCode(), 0);
}

void tst_WindowManagers::firstKeyMovesABar_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : everyName())
        QTest::newRow(qPrintable(name)) << name;
}

// The window has the keyboard as it shows: the red bar has the focus and
// stands at 255, and the first Left takes it to 254.
void tst_WindowManagers::firstKeyMovesABar()
{
    START_SESSION(session);

    QTRY_VERIFY2_WITH_TIMEOUT(session.hasFocus(), qPrintable(describe(session)), testTimeoutMs);
    QVERIFY(session.xdotool({QStringLiteral("key"), QStringLiteral("Left")}));
    QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session.grab()), expectedSwatches(startUpWith(0, 254)),
                              testTimeoutMs);
}

namespace {

// Whether the window manager says it floats the window, as its own client
// tells: i3 in its layout tree, awesome in the client's property.
bool floats(const QString &name, const ProgramOnXvfb &session)
{
    const QStringList &command = withOwnCommands.value(name).floating;
    const QString answer = session.run(command.first(), command.mid(1));
    if (name != QLatin1String("i3"))
        return answer.simplified() == QLatin1String("boolean true");
    const QRegularExpression node(
        QStringLiteral("\"window\":%1,.*?\"floating\":\"(\\w+)\"").arg(session.window()));
    const QString floating = node.match(answer).captured(1);
    return floating == QLatin1String("auto_on") || floating == QLatin1String("user_on");
}

} // namespace

void tst_WindowManagers::windowFloats()
{
    START_SESSION(session);

    QTRY_VERIFY2_WITH_TIMEOUT(isFramed(session), qPrintable(describe(session)), testTimeoutMs);
    QVERIFY(everyoneHasCaughtUp(session));
    QVERIFY2(floats(name, session), qPrintable(describe(session)));
    QCOMPARE(session.geometry().size(), clientSize);
}

// Full screen asked through the window manager's own command, as its key
// binding asks for it: the window ends at its size, floating, where it was.
void tst_WindowManagers::ownFullScreenCommandIsUndone()
{
    START_SESSION(session);
    QTRY_VERIFY2_WITH_TIMEOUT(
        isFramed(session)
            && offCentre(frameOf(session), centringArea(session)).manhattanLength() <= 1,
        qPrintable(describe(session)), testTimeoutMs);
    QVERIFY(everyoneHasCaughtUp(session));
    const QRect frame = frameOf(session);

    QVERIFY(session.succeeds(withOwnCommands.value(name).fullScreen));
    const auto undone = [&] {
        return !session.states().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN"))
            && session.geometry().size() == clientSize && frameOf(session) == frame;
    };
    QVERIFY(everyoneHasCaughtUp(session));
    QTRY_VERIFY2_WITH_TIMEOUT(undone(), qPrintable(describe(session)), testTimeoutMs);
    QVERIFY(everyoneHasCaughtUp(session));
    QVERIFY2(undone() && floats(name, session), qPrintable(describe(session)));
    // It was full screen in between: its frame stood at the screen's corner.
    const QList<QPoint> places = session.framePlacesSinceMap();
    QVERIFY2(places.contains(QPoint(0, 0)), qPrintable(describePlaces(places)));
}

// The window manager's own close (i3's kill, awesome's client:kill(), each
// bound to a key by default) ends the program cleanly.
void tst_WindowManagers::ownCloseCommandEndsTheProgram()
{
    START_SESSION(session);
    QTRY_VERIFY2_WITH_TIMEOUT(isFramed(session), qPrintable(describe(session)), testTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(session.hasFocus(), qPrintable(describe(session)), testTimeoutMs);

    QSignalSpy finished(&session.program(), &QProcess::finished);
    QVERIFY(session.succeeds(withOwnCommands.value(name).close));
    QVERIFY(finished.wait(testTimeoutMs));
    QCOMPARE(session.program().exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.program().exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_WindowManagers)
#include "tst_windowmanagers.moc"
