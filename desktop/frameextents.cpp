#include "frameextents.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

// Qt's xcb plugin reads the events on its connection in a thread of its own,
// so the answer is read back with round trips (the property the window
// manager sets), never by reading events here.
namespace {

template<class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template<class Reply> Owned<Reply> own(Reply *reply)
{
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto reply = own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Owned<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window,
                                         xcb_atom_t name, xcb_atom_t type, uint32_t length)
{
    return own(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, name, type, 0, length), nullptr));
}

bool windowManagerAnswers(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t request)
{
    const auto supported
        = property(connection, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (!supported || supported->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(atoms, atoms + count, request) != atoms + count;
}

} // namespace

QMargins frameBeforeShowing(QWindow *window)
{
    const QMargins known = window->frameMargins();
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Under a scale, mutter's estimate is larger than the frame it gives (88
    // pixels above the window at GNOME's 2, where the frame has 60), which
    // would leave the window off centre: there the frame is learnt once the
    // window shows.
    if (!known.isNull() || !x11 || window->devicePixelRatio() != 1.0)
        return known;
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t client = xcb_window_t(window->winId());
    const auto geometry
        = own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, client), nullptr));
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!geometry || request == XCB_ATOM_NONE
        || !windowManagerAnswers(connection, geometry->root, request))
        return {};

    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = client;
    message.type = request;
    xcb_send_event(connection, false, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    constexpr int answerWithinMs = 250;
    const QDeadlineTimer deadline(answerWithinMs);
    do {
        const auto reply = property(connection, client, extents, XCB_ATOM_CARDINAL, 4);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
            // Left, right, top, bottom.
            const auto *sides = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
            return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
        }
        QThread::msleep(1);
    } while (!deadline.hasExpired());
    return {};
}
