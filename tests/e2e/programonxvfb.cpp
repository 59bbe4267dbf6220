/*
 * Starts Xvfb, then the program on it, and finds the program's window, whose id the later calls
 * act on. Queries and input go through command line tools started by output(), while grab() and
 * sendDeleteWindow() each open a short xcb connection of their own. The constructor's steps depend
 * on each other: the display number comes from the server, and the window id from a search for the
 * program's process id. If a step fails, m_window stays empty.
 */
#include "programonxvfb.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// The limit of each single wait, in milliseconds, not of a whole test.
constexpr int timeoutMs = 20000;

// Should the test process die first, its helpers go with it.
void endWithTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// The number after a label in xwininfo's report, or -1.
int numberAfter(const QString &report, const char *label)
{
    // The first match counts, and case matters: "Width" finds 640 in "Width: 640" but passes over
    // "Border width: 0". The sign is kept, so a window partly off the screen gives a negative
    // position.
    const QRegularExpressionMatch match
        = QRegularExpression(QRegularExpression::escape(QLatin1String(label))
                             + QStringLiteral(":\\s*(-?\\d+)"))
              .match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

ProgramOnXvfb::ProgramOnXvfb(const QString &scaleFactor)
{
    endWithTest(m_xvfb);
    // Read from nowhere during the test, its messages must not fill a pipe.
    m_xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server takes the first free display and writes its number to
    // standard output once it accepts clients.
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("2560x1600x24"), QStringLiteral("-dpi"),
                  QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QDeadlineTimer deadline(timeoutMs);
    // Waits for a whole line, since half a number would name another display; the reads share one
    // deadline.
    while (!m_xvfb.canReadLine() && m_xvfb.waitForReadyRead(int(deadline.remainingTime()))) { }
    if (!m_xvfb.canReadLine()) {
        qWarning("Xvfb did not start");
        return;
    }
    // A line "1" becomes the display name ":1".
    m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readLine().trimmed());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Copied before the scale factor goes in, so that the scale applies to the program alone.
    m_toolEnvironment = environment;
    if (!scaleFactor.isEmpty())
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);

    endWithTest(m_program);
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(QStringLiteral(COLOUR_EXPLORER), {});
    if (!m_program.waitForStarted(timeoutMs))
        return;
    // --sync waits until the window is mapped.
    m_window
        = run(QStringLiteral("xdotool"),
              {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
               QStringLiteral("--pid"), QString::number(m_program.processId())})
              .section(QLatin1Char('\n'), 0, 0);
}

ProgramOnXvfb::~ProgramOnXvfb()
{
    // The program goes first, while its display still exists; ending the server before it would
    // break its connection and spoil an orderly exit.
    for (QProcess *process : {&m_program, &m_xvfb}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(timeoutMs)) {
            process->kill();
            process->waitForFinished();
        }
    }
}

std::optional<QByteArray> ProgramOnXvfb::output(const QString &tool,
                                                const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(m_toolEnvironment);
    process.start(tool, arguments);
    // A tool that cannot be started, runs out of time, crashes or returns a code other than 0
    // counts as failed.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(tool), qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        // Matters after a timeout, when the tool still runs; it must have ended before the local
        // QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        // Nothing, as opposed to an empty array: a tool may succeed without printing, and
        // xdotool() has to tell the two apart.
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QString ProgramOnXvfb::run(const QString &tool, const QStringList &arguments) const
{
    return QString::fromLocal8Bit(output(tool, arguments).value_or(QByteArray()));
}

bool ProgramOnXvfb::xdotool(QStringList commands) const
{
    // Replaces the mark inside every argument, in this call's own copy of the list.
    commands.replaceInStrings(QStringLiteral("%w"), m_window);
    return output(QStringLiteral("xdotool"), commands).has_value();
}

QRect ProgramOnXvfb::geometry() const
{
    // If the tool fails the report is empty, and each of the four numbers becomes -1.
    const QString report = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), m_window});
    return QRect(numberAfter(report, "Absolute upper-left X"),
                 numberAfter(report, "Absolute upper-left Y"), numberAfter(report, "Width"),
                 numberAfter(report, "Height"));
}

QSize ProgramOnXvfb::screenSize() const
{
    const QString report = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    return QSize(numberAfter(report, "Width"), numberAfter(report, "Height"));
}

// Read straight from the server: a tool such as ImageMagick's import waits
// for the pointer while a button is held down, as it is during a drag.
QImage ProgramOnXvfb::grab() const
{
    // xcb_connect() returns an object even when it fails; the requests then yield no reply and the
    // image stays null.
    xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    // xdotool prints the id in decimal. An empty id turns into 0, which is no window, so the
    // geometry request fails.
    const xcb_window_t window = m_window.toUInt();
    QImage image;
    // The size is asked first because the image request needs an explicit width and height.
    if (xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)) {
        if (xcb_get_image_reply_t *reply
            = xcb_get_image_reply(connection,
                                  xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                geometry->width, geometry->height, ~0u),
                                  nullptr)) {
            // A 24-bit TrueColor window comes as 32-bit pixels, 0xXXRRGGBB.
            if (reply->depth == 24
                && xcb_get_image_data_length(reply) == geometry->width * geometry->height * 4) {
                // This QImage only borrows the reply's memory, so the deep copy has to be made
                // before the reply is freed.
                image = QImage(xcb_get_image_data(reply), geometry->width, geometry->height,
                               QImage::Format_RGB32)
                            .copy();
            }
            // libxcb allocates replies with malloc and leaves freeing them to the caller.
            std::free(reply);
        }
        std::free(geometry);
    }
    xcb_disconnect(connection);
    return image;
}

// Builds the client message by hand and sends it straight to the window, as there is no window
// manager to do it. True means that the message went out, not that the program has acted on it.
bool ProgramOnXvfb::sendDeleteWindow() const
{
    xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    const auto atom = [connection](const char *name) {
        // The false lets the server create an atom that does not exist yet. Without a reply the
        // result is XCB_ATOM_NONE, and free() accepts the null pointer.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };

    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    // The data is read as five 32-bit values; the three not set below stay zero from the
    // initialiser.
    message.format = 32;
    message.window = m_window.toUInt();
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(connection, false, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    // The event waits in xcb's buffer until flushed, and the connection's state must be read
    // before the disconnect frees it.
    const bool sent = xcb_flush(connection) > 0 && !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return sent;
}
