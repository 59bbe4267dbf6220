#pragma once

#include "childprocess.h"

#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

struct xcb_connection_t;

// A window manager for the session: the command that starts it, whether it
// needs a D-Bus session bus to start (one of the session's own), and, for one
// that publishes no work area (a tiling one, say), a command of its own IPC
// that succeeds once it runs and returns once it has handled what reached it
// before.
struct WindowManager
{
    QStringList command;
    bool needsSessionBus = false;
    QStringList roundTrip {};
};

// A program as a user starts it (the one built here, or the packaged one):
// a separate process on a virtual X server of its own (or on the X display
// of a compositor's Xwayland: the second constructor), seen and driven from
// outside: with xwininfo, xprop and xdotool, and with a few requests of its
// own through libxcb where no standard tool serves. The server takes the
// first free display number.
//
// Without a window manager the screen is 2560 x 1600 at 96 dpi. With one,
// it is a 1920 x 1080 desktop whose work area is smaller than the screen: a
// dock of the session's own reserves 48 pixels along the bottom edge before
// the window manager (started with the given command) and then the program
// start. A test may ask for another screen size. Every process ends with the session, however a
// test ends, and with the test process if that dies first.
class ProgramOnXvfb
{
public:
    // Starts the program at the given path, with the given arguments (the
    // program may be Wine, and its argument the program built for Windows)
    // and the given variables added to its environment (a desktop's
    // session, say). An empty scale leaves Qt's scaling alone, an empty
    // screen size takes the one above.
    explicit ProgramOnXvfb(const QString &program, const QString &scaleFactor = {},
                           const WindowManager &windowManager = {}, QSize screenSize = {},
                           const QStringList &arguments = {},
                           const QProcessEnvironment &variables = {});
    // The program on an X display that a compositor of the test's runs
    // (Xwayland), started with the given environment, which names the
    // display and its XAUTHORITY. The program's stderr is kept for the test
    // to read; its stdout goes to the test's.
    ProgramOnXvfb(const QString &program, const QProcessEnvironment &environment);
    ~ProgramOnXvfb();
    ProgramOnXvfb(const ProgramOnXvfb &) = delete;
    ProgramOnXvfb &operator=(const ProgramOnXvfb &) = delete;

    // Whether the window has been mapped; every other call needs it.
    bool isShown() const { return !m_window.isEmpty(); }
    QString window() const { return m_window; }
    // The X display, as DISPLAY names it.
    QString display() const { return m_display; }
    QProcess &program() { return m_program; }

    // Runs an X tool (or a window manager's own client, which finds it
    // through the display or the session's bus) on this display and returns
    // its standard output, or an empty text (having said why) when the tool
    // fails.
    QString run(const QString &tool, const QStringList &arguments) const;
    // Runs a command as run() does, and returns whether it succeeded.
    bool succeeds(const QStringList &command) const;
    // xdotool with the given command chain; "%w" stands for the window.
    bool xdotool(QStringList commands) const;
    // xdotool's commands that move the pointer to a point of the window.
    static QStringList pointerTo(QPoint point);
    // A click of the first button on a point of the window, then the keys
    // given, in xdotool's names.
    bool click(QPoint point, const QStringList &keys = {}) const;
    // The values of one of the window's 32-bit properties, as xprop reads
    // them (whatever their number).
    QList<quint32> cardinals(const char *property) const;
    // Where the window's client area lies on the screen, as xwininfo says.
    QRect geometry() const;
    QSize screenSize() const;
    // The window's client area as the server holds it.
    QImage grab() const;
    // What a window manager's close button sends: WM_DELETE_WINDOW.
    bool sendDeleteWindow() const;
    // What a pager or task bar sends to close the window through the window
    // manager: _NET_CLOSE_WINDOW.
    bool requestClose() const;
    // Whether the window manager has given the window the keyboard focus.
    bool hasFocus() const;

    // What the window manager publishes: the work area of the desktop, the
    // window's frame (left, top, right, bottom) and the actions it allows on
    // the window, by their atoms' names.
    QRect workArea() const;
    QMargins frameExtents() const;
    QStringList allowedActions() const;
    // Whether the window manager lists the given atom in _NET_SUPPORTED.
    bool supports(const char *atom) const;
    // Where the window's top-level window (the window manager's frame, or
    // the window itself) lies on the screen.
    QRect topLevelGeometry() const;
    // The states the window manager gives the window, by their atoms' names.
    QStringList states() const;
    // Asks the window manager to add one or two states to the window
    // (_NET_WM_STATE_FULLSCREEN, say) as a pager would, and returns once it
    // has answered.
    bool requestState(const char *state, const char *secondState = nullptr) const;
    // Asks the window manager to take a state away again, as a user leaving
    // full screen would, and returns once it has answered.
    bool requestStateRemoved(const char *state) const;
    // Asks the window manager to start resizing the window from the keyboard.
    bool requestKeyboardResize() const;
    // Where the window's frame (the top-level window that holds it: the
    // window manager's frame, or the window itself) stood when it was mapped,
    // followed by each other place it has moved to since, as the server told
    // a client of the session's own that watched from before the program
    // started.
    QList<QPoint> framePlacesSinceMap() const;
    // Returns once the window manager has handled every request and input
    // event that reached the server before this call.
    bool windowManagerHasCaughtUp() const;
    // Returns once the program has handled every event that reached it
    // before this call, and has sent the requests it made in doing so.
    bool programHasCaughtUp() const;

    // Starts a window manager, and the dock before it, in a session that
    // began without one.
    bool startWindowManager(const WindowManager &windowManager);
    // The program's threads by their names, the program's own thread first.
    QStringList threadNames() const;

private:
    std::optional<QByteArray> output(const QString &tool, const QStringList &arguments) const;
    void startProgram(const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &environment,
                      QProcess::ProcessChannelMode channels);
    QString whatWasThere() const;
    unsigned atom(const char *name) const;
    unsigned topLevel() const;
    QList<quint32> property(unsigned window, const char *name) const;
    QStringList atomNames(const QList<quint32> &atoms) const;
    bool sendToRoot(const char *type, const QList<quint32> &data) const;

    QString m_display;
    xcb_connection_t *m_connection = nullptr;
    // The root's children as they were created, configured and mapped.
    struct TopLevelEvent
    {
        unsigned window;
        QPoint place;
        bool mapped;
    };
    xcb_connection_t *m_watcher = nullptr;
    mutable QList<TopLevelEvent> m_topLevelEvents;
    QProcessEnvironment m_toolEnvironment;
    QStringList m_roundTrip;
    QString m_window;
    // They end in the reverse order: the program, the window manager, the
    // bus (last of the session's, so that nothing it started outlives it
    // unnoticed) and then the server.
    ChildProcess m_xvfb;
    ChildProcess m_sessionBus;
    ChildProcess m_windowManager;
    ChildProcess m_program;
};
