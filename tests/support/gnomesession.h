#pragma once

#include "childprocess.h"
#include "compositorsession.h"
#include "mutterscreen.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// Skips a test whose GNOME session cannot be started here (a program of
// the session is not installed); with CI set, where the test command has
// installed them all, a missing one fails it.
#define SKIP_UNLESS_GNOME_SESSION_INSTALLED(recorded)                                              \
    if (const QString missing = GnomeSession::missingProgram(recorded); !missing.isEmpty()) {      \
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"),                                                \
                 qPrintable(missing + QStringLiteral(" is missing")));                             \
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));                          \
    }

// A GNOME session on Wayland as Debian starts one, on a headless mutter with
// its Xwayland and one monitor: mutter is told that the desktop is GNOME, so
// that the distribution's overrides of mutter's settings for GNOME apply
// (Debian 13 turns on fractional scaling with X clients drawn at the
// monitor's density); beside it run GNOME's settings daemon for X clients
// (XSETTINGS) and the desktop portal with its GNOME backend, and, where the
// screen is to be recorded, PipeWire with WirePlumber. The user's settings
// are GSettings in a home folder of the session's own (GLib's keyfile
// backend), as every process of the session, the program too, reads them,
// and mutter's display settings with the monitor's scale, which mutter
// applies as it starts: X clients then start with the scale of the session.
// It does not start the program; every process ends with the session.
class GnomeSession
{
public:
    // userSettings are the keys the user has changed, in GLib's keyfile form
    // ("[org/gnome/mutter]\ncenter-new-windows=false\n"); scale is the
    // monitor's in the user's display settings.
    GnomeSession(QSize monitor, double scale, const QByteArray &userSettings = {},
                 bool recorded = false);

    // The first program of such a session that is not installed, or none.
    static QString missingProgram(bool recorded);
    // The major version of the installed mutter (43 in Debian 12, 48 in
    // Debian 13), or 0 when it does not say.
    static int mutterVersion();

    bool isReady() const { return m_ready; }
    // What went wrong, with the end of mutter's log.
    QString describe();
    // The scale that mutter gave the monitor, nearest to the one asked for.
    double scale() const { return m_scale; }
    // What a program that the session starts gets: the session's
    // environment, its X display and cookie, and the user's home.
    QProcessEnvironment programEnvironment() const { return m_programEnvironment; }
    // The session's environment without the X display, for PipeWire's and
    // mutter's clients of the test.
    QProcessEnvironment environment() const;

    CompositorSession &compositor() { return m_compositor; }
    MutterScreen &screen() { return m_screen; }

private:
    bool hasName(const char *name) const;
    bool xResourcesHaveDpi() const;
    bool restartTitleBars();
    bool startService(ChildProcess &process, const QProcessEnvironment &environment,
                      const QStringList &command, const std::function<bool()> &ready);

    QTemporaryDir m_home;
    QProcessEnvironment m_user;
    CompositorSession m_compositor;
    MutterScreen m_screen;
    ChildProcess m_pipewire;
    ChildProcess m_wireplumber;
    ChildProcess m_xsettings;
    ChildProcess m_portalBackend;
    ChildProcess m_portal;
    QProcessEnvironment m_programEnvironment;
    double m_scale = 0;
    QString m_error;
    bool m_ready = false;
};
