#include "programonxvfb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int dockHeight = 48;

// The number after a label in xwininfo's report, or -1.
int numberAfter(const QString &report, const char *label)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QRegularExpression::escape(QLatin1String(label))
                             + QStringLiteral(":\\s*(-?\\d+)"))
              .match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

ProgramOnXvfb::ProgramOnXvfb(const QString &program, const QString &scaleFactor,
                             const WindowManager &windowManager, QSize screenSize,
                             const QStringList &arguments, const QProcessEnvironment &variables)
{
    if (screenSize.isEmpty())
        screenSize = windowManager.command.isEmpty() ? QSize(2560, 1600) : QSize(1920, 1080);
    m_display = startXServer(m_xvfb, screenSize);
    if (m_display.isEmpty()) {
        qWarning("Xvfb did not start");
        return;
    }
    m_connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        qWarning("cannot connect to Xvfb on %s", qPrintable(m_display));
        return;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_toolEnvironment = environment;
    if (!scaleFactor.isEmpty())
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
    environment.insert(variables);
    if (!windowManager.command.isEmpty() && !startWindowManager(windowManager))
        return;

    startProgram(program, arguments, environment, QProcess::ForwardedChannels);
}

ProgramOnXvfb::ProgramOnXvfb(const QString &program, const QProcessEnvironment &environment)
    : m_display(environment.value(QStringLiteral("DISPLAY"))), m_toolEnvironment(environment)
{
    // libxcb reads the server's cookie from the file that XAUTHORITY names.
    qputenv("XAUTHORITY", environment.value(QStringLiteral("XAUTHORITY")).toLocal8Bit());
    m_connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        qWarning("cannot connect to the X display %s", qPrintable(m_display));
        return;
    }
    startProgram(program, {}, environment, QProcess::ForwardedOutputChannel);
}

void ProgramOnXvfb::startProgram(const QString &program, const QStringList &arguments,
                                 const QProcessEnvironment &environment,
                                 QProcess::ProcessChannelMode channels)
{
    m_watcher = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    if (!xcb_connection_has_error(m_watcher)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_watcher)).data->root;
        const quint32 events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_watcher, root, XCB_CW_EVENT_MASK, &events);
        std::free(xcb_get_input_focus_reply(m_watcher, xcb_get_input_focus(m_watcher), nullptr));
    }
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(channels);
    m_program.start(program, arguments);
    if (!m_program.waitForStarted(testTimeoutMs))
        return;
    // --sync waits until the window is mapped. A window that goes away while
    // xdotool looks at it (Wine makes and drops a few as it starts) ends the
    // search with an X error: then it searches again.
    QDeadlineTimer deadline(testTimeoutMs);
    while (m_window.isEmpty() && m_program.state() == QProcess::Running && !deadline.hasExpired()) {
        m_window = run(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--sync"),
                        QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(m_program.processId())})
                       .section(QLatin1Char('\n'), 0, 0);
    }
    if (m_window.isEmpty())
        qWarning("No window was mapped: %s", qPrintable(whatWasThere()));
}

ProgramOnXvfb::~ProgramOnXvfb()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_watcher)
        xcb_disconnect(m_watcher);
}

// Whether the program still runs, and if so where each of its threads waits,
// and which windows the server holds.
QString ProgramOnXvfb::whatWasThere() const
{
    const QString program = m_program.state() == QProcess::NotRunning
        ? QStringLiteral("the program ended with status %1\n").arg(m_program.exitCode())
        : QStringLiteral("the program runs, its threads:\n") + m_program.threadStates();
    return program + QStringLiteral("the windows on the screen:\n")
        + run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
}

std::optional<QByteArray> ProgramOnXvfb::output(const QString &tool,
                                                const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(m_toolEnvironment);
    process.start(tool, arguments);
    if (!process.waitForFinished(testTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(tool), qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QString ProgramOnXvfb::run(const QString &tool, const QStringList &arguments) const
{
    return QString::fromLocal8Bit(output(tool, arguments).value_or(QByteArray()));
}

bool ProgramOnXvfb::succeeds(const QStringList &command) const
{
    return output(command.first(), command.mid(1)).has_value();
}

bool ProgramOnXvfb::xdotool(QStringList commands) const
{
    commands.replaceInStrings(QStringLiteral("%w"), m_window);
    return output(QStringLiteral("xdotool"), commands).has_value();
}

QStringList ProgramOnXvfb::pointerTo(QPoint point)
{
    return {QStringLiteral("mousemove"), QStringLiteral("--window"), QStringLiteral("%w"),
            QString::number(point.x()), QString::number(point.y())};
}

bool ProgramOnXvfb::click(QPoint point, const QStringList &keys) const
{
    QStringList commands = pointerTo(point) << QStringLiteral("click") << QStringLiteral("1");
    if (!keys.isEmpty())
        commands << QStringLiteral("key") << keys;
    return xdotool(commands);
}

QList<quint32> ProgramOnXvfb::cardinals(const char *property) const
{
    const QString text = run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), m_window, QStringLiteral("-notype"),
                              QStringLiteral("-f"), QLatin1String(property), QStringLiteral("32c"),
                              QStringLiteral("=$0+"), QLatin1String(property)});
    QList<quint32> values;
    for (const QString &value : text.section(QLatin1Char('='), 1).split(QLatin1Char(',')))
        values << value.trimmed().toUInt(nullptr, 0);
    return values;
}

QRect ProgramOnXvfb::geometry() const
{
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
    const xcb_window_t window = m_window.toUInt();
    QImage image;
    if (xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr)) {
        if (xcb_get_image_reply_t *reply
            = xcb_get_image_reply(m_connection,
                                  xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                                0, geometry->width, geometry->height, ~0u),
                                  nullptr)) {
            // A 24-bit TrueColor window comes as 32-bit pixels, 0xXXRRGGBB.
            if (reply->depth == 24
                && xcb_get_image_data_length(reply) == geometry->width * geometry->height * 4) {
                image = QImage(xcb_get_image_data(reply), geometry->width, geometry->height,
                               QImage::Format_RGB32)
                            .copy();
            }
            std::free(reply);
        }
        std::free(geometry);
    }
    return image;
}

// Every request goes through the session's one connection, which lives as
// long as the session. A request sent on a connection that hangs up straight
// after flushing can be dropped: Xvfb may close a client that has left
// before reading its replies, discarding what it had not yet handled. So
// each message is sent checked, and the answer to the check proves that the
// server has delivered it.
bool ProgramOnXvfb::sendDeleteWindow() const
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window.toUInt();
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t *error = xcb_request_check(
        m_connection,
        xcb_send_event_checked(m_connection, false, message.window, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char *>(&message)));
    std::free(error);
    return !error;
}

bool ProgramOnXvfb::requestClose() const
{
    enum : quint32 { FromPager = 2 };
    return sendToRoot("_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, FromPager});
}

bool ProgramOnXvfb::hasFocus() const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const QList<quint32> active = property(root, "_NET_ACTIVE_WINDOW");
    xcb_get_input_focus_reply_t *focus
        = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    const bool focused = focus && focus->focus == m_window.toUInt();
    std::free(focus);
    return focused && active.value(0) == m_window.toUInt();
}

bool ProgramOnXvfb::sendToRoot(const char *type, const QList<quint32> &data) const
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window.toUInt();
    message.type = atom(type);
    for (qsizetype i = 0; i < data.size() && i < 5; ++i)
        message.data.data32[i] = data[i];
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_generic_error_t *error
        = xcb_request_check(m_connection,
                            xcb_send_event_checked(m_connection, false, root,
                                                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                                                       | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                                                   reinterpret_cast<const char *>(&message)));
    std::free(error);
    return !error;
}

bool ProgramOnXvfb::requestState(const char *state, const char *secondState) const
{
    enum : quint32 { Add = 1, FromPager = 2 };
    return sendToRoot("_NET_WM_STATE",
                      {Add, atom(state), secondState ? atom(secondState) : 0, FromPager})
        && windowManagerHasCaughtUp();
}

bool ProgramOnXvfb::requestStateRemoved(const char *state) const
{
    enum : quint32 { Remove = 0, FromPager = 2 };
    return sendToRoot("_NET_WM_STATE", {Remove, atom(state), 0, FromPager})
        && windowManagerHasCaughtUp();
}

bool ProgramOnXvfb::requestKeyboardResize() const
{
    enum : quint32 { SizeKeyboard = 9, FromPager = 2 };
    const QRect client = geometry();
    return sendToRoot(
               "_NET_WM_MOVERESIZE",
               {quint32(client.right()), quint32(client.bottom()), SizeKeyboard, 0, FromPager})
        && windowManagerHasCaughtUp();
}

// A window manager handles what reaches it in order, so once it has turned
// the harmless "above" state asked for now on or off, it has handled
// everything before. It is asked to add or to remove it, not to toggle it:
// muffin turns it on when toggled, but never off.
// One that has no such state (i3) answers its IPC in the same loop that reads
// the X events: once it has answered, it has read and handled what the server
// had delivered to it before.
bool ProgramOnXvfb::windowManagerHasCaughtUp() const
{
    if (!supports("_NET_WM_STATE_ABOVE")) {
        return !m_roundTrip.isEmpty() && succeeds(m_roundTrip);
    }
    const auto above = [this] { return states().contains(QLatin1String("_NET_WM_STATE_ABOVE")); };
    const bool wasAbove = above();
    enum : quint32 { Remove = 0, Add = 1, FromPager = 2 };
    return sendToRoot("_NET_WM_STATE",
                      {wasAbove ? Remove : Add, atom("_NET_WM_STATE_ABOVE"), 0, FromPager})
        && QTest::qWaitFor([&] { return above() != wasAbove; }, testTimeoutMs);
}

// Qt answers a window manager's _NET_WM_PING at once, by sending it back to
// the root window, where the window manager sees it too (the timestamp here
// is one long past, which no window manager's own ping has, and the serial
// rides in a field the protocol leaves free). Qt answers while it reads the
// events that came before the ping; what it does about those events (a move,
// say) it does before it next reads events. So a second ping's answer comes
// after every request made for the events before the first.
bool ProgramOnXvfb::programHasCaughtUp() const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Qt sends the answer to those who select the root's structure events.
    const quint32 notify = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &notify);
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t ping = atom("_NET_WM_PING");
    bool answered = true;
    for (quint32 serial = 1; serial <= 2 && answered; ++serial) {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window.toUInt();
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = 1;
        message.data.data32[2] = message.window;
        message.data.data32[3] = serial;
        xcb_send_event(m_connection, false, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
        answered = QTest::qWaitFor(
            [&] {
                bool pong = false;
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                    const auto *reply = reinterpret_cast<xcb_client_message_event_t *>(event);
                    pong |= (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
                        && reply->type == protocols && reply->data.data32[0] == ping
                        && reply->data.data32[3] == serial;
                    std::free(event);
                }
                return pong;
            },
            testTimeoutMs);
    }
    const quint32 none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &none);
    xcb_flush(m_connection);
    return answered;
}

QList<QPoint> ProgramOnXvfb::framePlacesSinceMap() const
{
    if (!m_watcher || xcb_connection_has_error(m_watcher))
        return {};
    // A round trip, so that every event of the moves made so far has come.
    std::free(xcb_get_input_focus_reply(m_watcher, xcb_get_input_focus(m_watcher), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_watcher)) {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            m_topLevelEvents.append({created->window, {created->x, created->y}, false});
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configured = reinterpret_cast<xcb_configure_notify_event_t *>(event);
            m_topLevelEvents.append({configured->window, {configured->x, configured->y}, false});
            break;
        }
        case XCB_MAP_NOTIFY:
            m_topLevelEvents.append(
                {reinterpret_cast<xcb_map_notify_event_t *>(event)->window, {}, true});
            break;
        default:
            break;
        }
        std::free(event);
    }

    const xcb_window_t frame = topLevel();
    QList<QPoint> places;
    QPoint place;
    for (const TopLevelEvent &event : m_topLevelEvents) {
        if (event.window != frame)
            continue;
        if (event.mapped && places.isEmpty())
            places.append(place);
        else if (!event.mapped)
            place = event.place;
        if (!places.isEmpty() && places.last() != place)
            places.append(place);
    }
    return places;
}

unsigned ProgramOnXvfb::topLevel() const
{
    xcb_window_t window = m_window.toUInt();
    while (xcb_query_tree_reply_t *tree
           = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr)) {
        const bool topLevel = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (topLevel)
            break;
        window = parent;
    }
    return window;
}

QRect ProgramOnXvfb::topLevelGeometry() const
{
    QRect place;
    if (xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
            m_connection, xcb_get_geometry(m_connection, topLevel()), nullptr)) {
        place = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
        std::free(geometry);
    }
    return place;
}

QStringList ProgramOnXvfb::threadNames() const
{
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(m_program.processId());
    QStringList names;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromLocal8Bit(comm.readAll().trimmed());
        if (task.toLongLong() == m_program.processId())
            names.prepend(name);
        else
            names.append(name);
    }
    return names;
}

unsigned ProgramOnXvfb::atom(const char *name) const
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// A property of 32-bit items (cardinals, atoms or windows), or nothing.
QList<quint32> ProgramOnXvfb::property(unsigned window, const char *name) const
{
    QList<quint32> values;
    if (xcb_get_property_reply_t *reply
        = xcb_get_property_reply(m_connection,
                                 xcb_get_property(m_connection, false, window, atom(name),
                                                  XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                 nullptr)) {
        if (reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    return values;
}

QStringList ProgramOnXvfb::atomNames(const QList<quint32> &atoms) const
{
    QStringList names;
    for (const quint32 atom : atoms) {
        if (xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(
                m_connection, xcb_get_atom_name(m_connection, atom), nullptr)) {
            names << QString::fromLatin1(xcb_get_atom_name_name(reply),
                                         xcb_get_atom_name_name_length(reply));
            std::free(reply);
        }
    }
    return names;
}

QRect ProgramOnXvfb::workArea() const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const QList<quint32> area = property(root, "_NET_WORKAREA");
    return area.size() < 4 ? QRect()
                           : QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

QMargins ProgramOnXvfb::frameExtents() const
{
    const QList<quint32> extents = property(m_window.toUInt(), "_NET_FRAME_EXTENTS");
    return extents.size() != 4
        ? QMargins()
        : QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

QStringList ProgramOnXvfb::allowedActions() const
{
    return atomNames(property(m_window.toUInt(), "_NET_WM_ALLOWED_ACTIONS"));
}

bool ProgramOnXvfb::supports(const char *name) const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    return property(root, "_NET_SUPPORTED").contains(atom(name));
}

QStringList ProgramOnXvfb::states() const
{
    return atomNames(property(m_window.toUInt(), "_NET_WM_STATE"));
}

// The dock is a window of the session's own connection: a panel along the
// bottom edge that reserves its height (_NET_WM_STRUT_PARTIAL), as a
// desktop's task bar does. A window manager that has taken over the screen
// publishes the work area left beside it.
bool ProgramOnXvfb::startWindowManager(const WindowManager &windowManager)
{
    const QStringList &command = windowManager.command;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_window_t dock = xcb_generate_id(m_connection);
    const int top = screen->height_in_pixels - dockHeight;
    const quint32 background = 0x404040;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, dock, screen->root, 0, int16_t(top),
                      screen->width_in_pixels, dockHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
    const quint32 type = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, dock, atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    // Left, right, top, bottom, then the ends of each edge's span.
    const quint32 strut[12]
        = {0, 0, 0, dockHeight, 0, 0, 0, 0, 0, 0, 0, quint32(screen->width_in_pixels - 1)};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, dock, atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, dock, atom("_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(m_connection, dock);
    xcb_flush(m_connection);

    QProcessEnvironment environment = m_toolEnvironment;
    if (windowManager.needsSessionBus) {
        // A bus of the session's own, which ends with it; GTK's accessibility
        // bridge would start the accessibility bus on it, which nothing here
        // needs.
        const QString address = startSessionBus(m_sessionBus);
        if (address.isEmpty()) {
            qWarning("dbus-daemon did not start");
            return false;
        }
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        // The window manager's own client (awesome-client) finds it there.
        m_toolEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }

    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_roundTrip = windowManager.roundTrip;
    const QRect expected(0, 0, screen->width_in_pixels, top);
    const auto started = [&] {
        if (m_roundTrip.isEmpty())
            return workArea() == expected;
        QProcess roundTrip;
        roundTrip.setProcessEnvironment(m_toolEnvironment);
        roundTrip.setStandardOutputFile(QProcess::nullDevice());
        roundTrip.setStandardErrorFile(QProcess::nullDevice());
        roundTrip.start(m_roundTrip.first(), m_roundTrip.mid(1));
        return roundTrip.waitForFinished(testTimeoutMs)
            && roundTrip.exitStatus() == QProcess::NormalExit && roundTrip.exitCode() == 0;
    };
    if (!m_windowManager.startUntil(command, started)) {
        qWarning("%s did not start: it published no work area beside the dock, or its IPC did "
                 "not answer",
                 qPrintable(command.first()));
        return false;
    }
    return true;
}
