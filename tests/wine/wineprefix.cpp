#include "wineprefix.h"

#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

namespace {

// Wine's first start in a prefix installs Windows' folders and registry;
// later starts are quick.
constexpr int wineTimeoutMs = 120000;

QProcessEnvironment wineEnvironment(const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (display.isEmpty())
        environment.remove(QStringLiteral("DISPLAY"));
    else
        environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

bool runToEnd(const QString &program, const QStringList &arguments,
              const QProcessEnvironment &environment, int timeoutMs, int *status = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        qWarning("%s %s did not end in time", qPrintable(program),
                 qPrintable(arguments.join(u' ')));
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.exitStatus() == QProcess::NormalExit;
}

// Waits until the program's swatches show the bars' values given; false,
// having said what they showed, when they have not in time.
bool waitForSwatches(const ProgramOnXvfb &session, const BarValues &values)
{
    const QStringList expected = expectedSwatches(values);
    QStringList shown;
    if (QTest::qWaitFor(
            [&] {
                shown = shownSwatches(session.grab());
                return shown == expected;
            },
            paintTimeoutMs))
        return true;
    qWarning("The swatches show\n  %s\nand not\n  %s", qPrintable(shown.join(u' ')),
             qPrintable(expected.join(u' ')));
    return false;
}

QString unpack(const QString &zip, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("cmake"),
                  {QStringLiteral("-E"), QStringLiteral("tar"), QStringLiteral("xf"), zip});
    if (!process.waitForFinished(testTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    const QStringList tops = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return tops.size() == 1 ? folder + u'/' + tops.first() : QString();
}

// A file of /proc, or an empty text.
QByteArray procFile(const QString &path)
{
    QFile file(QStringLiteral("/proc/") + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Ends and reaps every process that the test has adopted and that runs in a
// session of its own: what Wine left behind. Returns those that still ran,
// with their states and what they waited in.
QStringList endAdopted()
{
    QStringList ended;
    for (bool again = true; again;) {
        again = false;
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const QByteArray stat = procFile(pid + QStringLiteral("/stat"));
            // After the name, in parentheses: state, parent, group, session.
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 4 || fields[1].toInt() != getpid()
                || fields[3].toInt() == getsid(0))
                continue;
            if (fields[0] != "Z") {
                ended << QStringLiteral("%1 %2 %3 in %4")
                             .arg(pid,
                                  QString::fromLocal8Bit(procFile(pid + QStringLiteral("/comm"))),
                                  QString::fromLatin1(fields[0]),
                                  QString::fromLatin1(procFile(pid + QStringLiteral("/wchan"))));
                ::kill(pid.toInt(), SIGKILL);
                // What it started, if anything, is the test's now.
                again = true;
            }
            ::waitpid(pid.toInt(), nullptr, 0);
        }
    }
    return ended;
}

} // namespace

WinePrefix::WinePrefix(const QString &folder) : m_folder(folder)
{
    // Wine makes the prefix's own folder, but not the folders above it.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Nothing here needs Mono or Gecko, which Wine would offer to install,
    // nor Wine's debugging messages.
    qputenv("WINEPREFIX", folder.toLocal8Bit());
    qputenv("WINEDEBUG", "-all");
    qputenv("WINEDLLOVERRIDES", "mscoree,mshtml=");
    qputenv("WINEARCH", "win64");
    // Without an X display, Wine tries Wayland's, which wants a runtime
    // folder.
    const QString runtime = folder + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // Wine's server and the processes of the Windows session leave their
    // parents' session and are orphaned. Adopted by the test, they stay within
    // its reach: it ends them if they outlive wineserver --kill, and none
    // outlives it, holding its output open (CTest waits on that).
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int status = -1;
    m_ready = runToEnd(QStringLiteral("wineboot"), {QStringLiteral("--init")}, wineEnvironment({}),
                       wineTimeoutMs, &status)
        && status == 0;
    endProcesses();
}

WinePrefix::~WinePrefix()
{
    endProcesses();
    QDir(m_folder).removeRecursively();
}

QString WinePrefix::userFolder() const
{
    return m_folder + QStringLiteral("/drive_c/users/") + qEnvironmentVariable("USER", "root");
}

int WinePrefix::run(const QStringList &command, const QString &display) const
{
    int status = -1;
    if (!runToEnd(QStringLiteral("wine"), command, wineEnvironment(display), wineTimeoutMs,
                  &status))
        return -1;
    return status;
}

QString WinePrefix::expand(const QString &windowsPath) const
{
    QProcess process;
    process.setProcessEnvironment(wineEnvironment({}));
    process.start(
        QStringLiteral("wine"),
        {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("echo"), windowsPath});
    process.waitForFinished(wineTimeoutMs);
    // cmd quotes what it echoes when it holds a space.
    QString expanded = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    if (expanded.size() > 1 && expanded.startsWith(u'"') && expanded.endsWith(u'"'))
        expanded = expanded.mid(1, expanded.size() - 2);
    return expanded;
}

QString WinePrefix::unixPath(const QString &windowsPath) const
{
    QProcess process;
    process.setProcessEnvironment(wineEnvironment({}));
    process.start(QStringLiteral("winepath"), {QStringLiteral("--unix"), windowsPath});
    process.waitForFinished(wineTimeoutMs);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString WinePrefix::registry(const char *file) const
{
    QFile registryFile(m_folder + u'/' + QLatin1String(file));
    return registryFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(registryFile.readAll())
                                                  : QString();
}

bool WinePrefix::waitForProcesses() const
{
    int status = -1;
    return runToEnd(QStringLiteral("wineserver"), {QStringLiteral("--wait")}, wineEnvironment({}),
                    wineTimeoutMs, &status)
        && status == 0;
}

void WinePrefix::endProcesses() const
{
    const QProcessEnvironment environment = wineEnvironment({});
    runToEnd(QStringLiteral("wineserver"), {QStringLiteral("--kill")}, environment, testTimeoutMs);
    runToEnd(QStringLiteral("wineserver"), {QStringLiteral("--wait")}, environment, testTimeoutMs);
    const QStringList left = endAdopted();
    if (!left.isEmpty())
        qWarning("Killed what Wine left running: %s", qPrintable(left.join(QStringLiteral(", "))));
}

// Wine hands the Windows program no QT_ variable of the test's (QT_QPA_PLATFORM
// names the X platform for Linux programs).
std::unique_ptr<ProgramOnXvfb> startUnderWine(const QString &program,
                                              const WindowManager &windowManager)
{
    return std::make_unique<ProgramOnXvfb>(QStringLiteral("wine"), QString(), windowManager,
                                           QSize(), QStringList {program});
}

std::unique_ptr<ProgramOnXvfb> startAndMoveBar(const QString &program, int bar, int x,
                                               const QStringList &keys, int value)
{
    auto session = startUnderWine(program);
    if (!session->isShown()) {
        qWarning("The program showed no window");
        return {};
    }
    if (!waitForSwatches(*session, startUpValues))
        return {};
    if (!session->click({x, bars[size_t(bar)].rect.center().y()}, keys)) {
        qWarning("The click or the keys did not reach the window");
        return {};
    }
    if (!waitForSwatches(*session, startUpWith(bar, value)))
        return {};
    return session;
}

QString makePrefixAndUnpackZip(std::unique_ptr<WinePrefix> &prefix)
{
    const QString folder = QStringLiteral(WORK_FOLDER);
    prefix = std::make_unique<WinePrefix>(folder + QStringLiteral("/prefix"));
    if (!prefix->isReady()) {
        qWarning("The Wine prefix in %s/prefix could not be made", qPrintable(folder));
        return {};
    }
    const QString zipFolder = unpack(QStringLiteral(WINDOWS_ZIP), folder + QStringLiteral("/zip"));
    if (zipFolder.isEmpty() || !QFile::exists(zipFolder + QStringLiteral("/colour-explorer.exe"))) {
        qWarning("The zip %s holds no folder with colour-explorer.exe", WINDOWS_ZIP);
        return {};
    }
    return zipFolder;
}
