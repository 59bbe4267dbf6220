#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// How long a test waits for a process of its own to start, answer or end,
// and for what it asked of one to happen.
constexpr int testTimeoutMs = 20000;

// A process that a test starts (a server, a window manager, a compositor,
// the program itself). It ends with its owner, however the test ends: asked
// to end, and killed if it has not within the timeout. Should the test
// process die first, it is asked to end as well. It is not for a tool that
// runs to its end: a plain QProcess serves there.
class ChildProcess : public QProcess
{
public:
    // alsoInChild, if given, runs in the child just before it starts the
    // command (to set its umask, say).
    explicit ChildProcess(void (*alsoInChild)() = nullptr);
    ~ChildProcess() override;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts a server that picks its own address (Xvfb's display number,
    // dbus-daemon's bus address) and returns the first line it writes on
    // its standard output, which is that address; or an empty text when
    // none has come within the timeout.
    QString startForFirstLine(const QStringList &command);
    // Starts the command and waits until ready() holds. Returns false if the
    // process ends or the timeout passes first.
    bool startUntil(const QStringList &command, const std::function<bool()> &ready);
    // Asks the process to end, and kills it if it has not within the timeout.
    void stop();
    // What each of the process's threads is doing, as the kernel tells:
    // its name, its state (R running, S sleeping, D waiting on a device,
    // Z ended) and the kernel function it waits in, a line each. For a test
    // to say where a process that should have ended or answered is stuck.
    QString threadStates() const;
};

// Starts a D-Bus session bus of the test's own in the given process and
// returns its address, or an empty text when it has not started.
QString startSessionBus(ChildProcess &bus);
// Starts an X server of the test's own (Xvfb, on the first free display) in
// the given process and returns its display (":N"), or an empty text when
// it has not started. Given a screen size, its one screen has that size at
// 96 dpi; otherwise Xvfb's default screen.
QString startXServer(ChildProcess &server, QSize screenSize = {});
