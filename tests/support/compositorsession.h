#pragma once

#include "childprocess.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Skips a test whose compositor is not installed; but with CI set, where the
// test command has installed every compositor, a missing one fails it.
#define SKIP_UNLESS_INSTALLED(compositor)                                                          \
    if (QStandardPaths::findExecutable(QStringLiteral(compositor)).isEmpty()) {                    \
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"), compositor " is missing");                     \
        QSKIP(compositor " is not installed");                                                     \
    }

// A headless Wayland compositor of the test's own, as a desktop session runs
// it: in a runtime folder of its own (XDG_RUNTIME_DIR), with a D-Bus session
// bus of its own that the test can talk on too. It does not start the
// program; environment() is what a program in the session gets. Every
// process ends with the session, however a test ends, and with the test
// process if that dies first.
class CompositorSession
{
public:
    // Starts the bus, then the compositor with the given command, which must
    // create the Wayland socket named `socket` in the runtime folder.
    explicit CompositorSession(const QStringList &command,
                               const QProcessEnvironment &extraEnvironment = {},
                               const QString &socket = socketName());
    ~CompositorSession();
    CompositorSession(const CompositorSession &) = delete;
    CompositorSession &operator=(const CompositorSession &) = delete;

    // Whether the compositor accepts clients; if not, why().
    bool isRunning() const { return m_error.isEmpty(); }
    QString why() const { return m_error; }

    static QString socketName();
    QString runtimeDir() const { return m_runtimeDir.path(); }
    QProcessEnvironment environment() const { return m_environment; }
    QDBusConnection bus() const { return m_bus; }
    QProcess &compositor() { return m_compositor; }
    // What the compositor has written to stdout and stderr so far.
    QString log();

private:
    QTemporaryDir m_runtimeDir;
    QProcessEnvironment m_environment;
    // The bus ends last, so that nothing it started outlives it unnoticed.
    ChildProcess m_sessionBus;
    ChildProcess m_compositor;
    QDBusConnection m_bus {QString()};
    QString m_log;
    QString m_error;
};
