#pragma once

#include "expectedwindow.h"
#include "programonxvfb.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// A Wine prefix of the test's own (a Windows installation in a folder:
// its C: drive and its registry), made anew in the given folder. The test
// process's environment names it, so that every Wine process the test starts,
// itself or through ProgramOnXvfb, runs in it. endProcesses() ends every
// process running in it; the destructor does so too, and removes the
// prefix, which takes some 800 MB.
class WinePrefix
{
public:
    explicit WinePrefix(const QString &folder);
    ~WinePrefix();
    WinePrefix(const WinePrefix &) = delete;
    WinePrefix &operator=(const WinePrefix &) = delete;

    bool isReady() const { return m_ready; }
    QString folder() const { return m_folder; }
    // The user's folder on drive C:, as it lies in this machine's file system.
    QString userFolder() const;

    // Runs a Windows program (or Wine's own, such as reg) in the prefix to
    // its end, with the display given, and returns its status, or -1 when it
    // did not end in time.
    int run(const QStringList &command, const QString &display = {}) const;
    // A Windows path with its %VARIABLES% filled in, as Windows fills them in
    // for the prefix's user.
    QString expand(const QString &windowsPath) const;
    // What a Windows path is in this machine's file system.
    QString unixPath(const QString &windowsPath) const;
    // The registry of the machine (system.reg) or the user (user.reg), as
    // Wine keeps it in the prefix: a text with a section for each key.
    QString registry(const char *file) const;

    // Waits until every process in the prefix has ended by itself.
    bool waitForProcesses() const;
    void endProcesses() const;

private:
    QString m_folder;
    bool m_ready = false;
};

// A program built for Windows under Wine, on an Xvfb of its own (with the
// window manager given, if any), in the prefix that the environment names.
std::unique_ptr<ProgramOnXvfb> startUnderWine(const QString &program,
                                              const WindowManager &windowManager = {});

// How long the program under Wine may take to paint what a test expects.
constexpr int paintTimeoutMs = 20000;

// The program under Wine as a user first works it: started, its start-up
// swatches painted, a click at x on the centre line of the bar given (an
// index into `bars`) and the keys typed, and the swatches painted anew for
// that bar at the value given. Null, having said where it stopped, when a
// step did not happen.
std::unique_ptr<ProgramOnXvfb> startAndMoveBar(const QString &program, int bar, int x,
                                               const QStringList &keys, int value);

// What each test here starts from, in its work folder (WORK_FOLDER): a Wine
// prefix of its own, made anew, and the program's zip (WINDOWS_ZIP) unpacked.
// Returns the folder that the zip holds colour-explorer.exe in; an empty
// text, having said which step failed, when one did.
QString makePrefixAndUnpackZip(std::unique_ptr<WinePrefix> &prefix);
