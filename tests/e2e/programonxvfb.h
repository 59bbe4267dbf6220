#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// The program as a user starts it: a separate process on a virtual X server
// of its own (Xvfb, 2560 x 1600 at 96 dpi, no window manager), seen and
// driven from outside: with xwininfo, xprop and xdotool, and with a few
// requests of its own through libxcb where no standard tool serves. The
// server takes the first free display number. Both processes end with the
// session, however a test ends, and with the test process if that dies first.
class ProgramOnXvfb
{
public:
    // An empty scale leaves Qt's scaling alone.
    explicit ProgramOnXvfb(const QString &scaleFactor = {});
    ~ProgramOnXvfb();
    ProgramOnXvfb(const ProgramOnXvfb &) = delete;
    ProgramOnXvfb &operator=(const ProgramOnXvfb &) = delete;

    // Whether the window has been mapped; every other call needs it.
    bool isShown() const { return !m_window.isEmpty(); }
    QString window() const { return m_window; }
    QProcess &program() { return m_program; }

    // Runs an X tool on this display and returns its standard output, or
    // an empty text (having said why) when the tool fails.
    QString run(const QString &tool, const QStringList &arguments) const;
    // xdotool with the given command chain; "%w" stands for the window.
    bool xdotool(QStringList commands) const;
    // Where the window's client area lies on the screen, as xwininfo says.
    QRect geometry() const;
    QSize screenSize() const;
    // The window's client area as the server holds it.
    QImage grab() const;
    // What a window manager's close button sends: WM_DELETE_WINDOW.
    bool sendDeleteWindow() const;

private:
    std::optional<QByteArray> output(const QString &tool, const QStringList &arguments) const;

    QString m_display;
    QProcessEnvironment m_toolEnvironment;
    QString m_window;
    QProcess m_xvfb;
    QProcess m_program;
};
