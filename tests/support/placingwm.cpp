// A window manager of the tests' own that places every window itself, at the
// work area's top-left corner, whatever the window asked for; as openbox
// does when told to, but always before it publishes the frame, so that a
// test sees the same order every time. It draws no frame, but tells each
// window of one 20 pixels high above it (_NET_FRAME_EXTENTS), grants every
// later request to move or resize as asked, and keeps the states that pagers
// ask for (_NET_WM_STATE), which the tests use to tell when it has caught up.
// It publishes the work area beside the docks that were there before it.
//
// With --answer-frame-request it also tells a window its frame before the
// window maps, when asked (_NET_REQUEST_FRAME_EXTENTS), and places a window
// in the order openbox does when told to place every window: it frames the
// window where the window asked, tells it so, and only then moves it to its
// own place, once the window has answered two pings (_NET_WM_PING), so that
// whatever the window asked on learning its frame comes after that, and is
// granted.

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

xcb_connection_t *connection;
xcb_window_t root;

constexpr uint32_t titleBar = 20;

template<class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template<class Reply> Owned<Reply> own(Reply *reply)
{
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t atom(const char *name)
{
    const auto reply = own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, property, type, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

void setCardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                  const std::vector<uint32_t> &values)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                        uint32_t(values.size()), values.data());
}

// Adds, removes or toggles (0, 1, 2) the states a _NET_WM_STATE message names.
void changeStates(xcb_window_t window, xcb_atom_t property, const uint32_t *data)
{
    std::vector<uint32_t> states = cardinals(window, property, XCB_ATOM_ATOM);
    for (const uint32_t state : {data[1], data[2]}) {
        if (state == XCB_ATOM_NONE)
            continue;
        const auto found = std::ranges::find(states, state);
        const bool has = found != states.end();
        if (has && data[0] != 1)
            states.erase(found);
        else if (!has && data[0] != 0)
            states.push_back(state);
    }
    setCardinals(window, property, XCB_ATOM_ATOM, states);
}

// Events that came while the window manager waited for an answer, to be
// handled afterwards in their order.
std::deque<Owned<xcb_generic_event_t>> pending;

Owned<xcb_generic_event_t> nextEvent()
{
    if (pending.empty())
        return own(xcb_wait_for_event(connection));
    Owned<xcb_generic_event_t> event = std::move(pending.front());
    pending.pop_front();
    return event;
}

// A window answers a ping once it has read the events before it; after a
// second answer it has also made the requests it made for them (Qt's xcb
// plugin reads events in one thread and acts on them in another).
void waitForTheWindow(xcb_window_t window, xcb_atom_t protocols, xcb_atom_t ping)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (uint32_t serial = 1; serial <= 2; ++serial) {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = 1;
        message.data.data32[2] = window;
        message.data.data32[3] = serial;
        xcb_send_event(connection, false, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
        for (bool answered = false; !answered;) {
            auto event = own(xcb_poll_for_event(connection));
            if (!event) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                pollfd socket = {xcb_get_file_descriptor(connection), POLLIN, 0};
                if (left.count() <= 0 || poll(&socket, 1, int(left.count())) <= 0)
                    return;
                continue;
            }
            const auto *reply = reinterpret_cast<xcb_client_message_event_t *>(event.get());
            answered = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
                && reply->type == protocols && reply->data.data32[0] == ping
                && reply->data.data32[3] == serial;
            if (!answered)
                pending.push_back(std::move(event));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool answerFrameRequest = argc > 1 && std::strcmp(argv[1], "--answer-frame-request") == 0;
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    root = screen->root;
    const uint32_t events
        = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (const auto error = own(xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &events))))
        return 1; // another window manager runs

    const xcb_atom_t cardinal = XCB_ATOM_CARDINAL;
    const xcb_atom_t frameExtents = atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t wmState = atom("_NET_WM_STATE");
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t checkWindow = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, checkWindow, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    setCardinals(checkWindow, check, XCB_ATOM_WINDOW, {checkWindow});
    setCardinals(root, check, XCB_ATOM_WINDOW, {checkWindow});
    const xcb_atom_t frameRequest = atom("_NET_REQUEST_FRAME_EXTENTS");
    std::vector<uint32_t> supported
        = {check, frameExtents, wmState, atom("_NET_WM_STATE_ABOVE"), atom("_NET_WORKAREA")};
    if (answerFrameRequest)
        supported.push_back(frameRequest);
    setCardinals(root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, supported);

    // Docks reserve the bottom edge (their _NET_WM_STRUT: left, right, top,
    // bottom).
    uint32_t bottom = 0;
    if (const auto tree
        = own(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr))) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const std::vector<uint32_t> strut
                = cardinals(children[i], atom("_NET_WM_STRUT"), cardinal);
            if (strut.size() >= 4)
                bottom = std::max(bottom, strut[3]);
        }
    }
    setCardinals(root, atom("_NET_WORKAREA"), cardinal,
                 {0, 0, screen->width_in_pixels, screen->height_in_pixels - bottom});
    xcb_flush(connection);

    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t ping = atom("_NET_WM_PING");
    while (const auto event = nextEvent()) {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST: {
            const xcb_window_t window
                = reinterpret_cast<xcb_map_request_event_t *>(event.get())->window;
            const uint16_t xy = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
            const uint32_t place[] = {0, titleBar};
            if (answerFrameRequest) {
                setCardinals(window, frameExtents, cardinal, {0, 0, titleBar, 0});
                // What a window manager that framed the window where it asked
                // tells it: a synthetic ConfigureNotify with the place that the
                // window has in that frame, which the window takes as true.
                if (const auto geometry = own(xcb_get_geometry_reply(
                        connection, xcb_get_geometry(connection, window), nullptr))) {
                    xcb_configure_notify_event_t framed = {};
                    framed.response_type = XCB_CONFIGURE_NOTIFY;
                    framed.event = window;
                    framed.window = window;
                    framed.x = geometry->x;
                    framed.y = int16_t(geometry->y + int(titleBar));
                    framed.width = geometry->width;
                    framed.height = geometry->height;
                    xcb_send_event(connection, false, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                                   reinterpret_cast<const char *>(&framed));
                }
                xcb_map_window(connection, window);
                waitForTheWindow(window, protocols, ping);
                xcb_configure_window(connection, window, xy, place);
                break;
            }
            xcb_configure_window(connection, window, xy, place);
            setCardinals(window, frameExtents, cardinal, {0, 0, titleBar, 0});
            xcb_map_window(connection, window);
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto *request = reinterpret_cast<xcb_configure_request_event_t *>(event.get());
            const uint16_t mask = request->value_mask
                & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                   | XCB_CONFIG_WINDOW_HEIGHT);
            std::vector<uint32_t> values;
            if (mask & XCB_CONFIG_WINDOW_X)
                values.push_back(uint32_t(request->x));
            if (mask & XCB_CONFIG_WINDOW_Y)
                values.push_back(uint32_t(request->y));
            if (mask & XCB_CONFIG_WINDOW_WIDTH)
                values.push_back(request->width);
            if (mask & XCB_CONFIG_WINDOW_HEIGHT)
                values.push_back(request->height);
            xcb_configure_window(connection, request->window, mask, values.data());
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event.get());
            if (message->type == wmState && message->format == 32)
                changeStates(message->window, wmState, message->data.data32);
            else if (message->type == frameRequest && answerFrameRequest)
                setCardinals(message->window, frameExtents, cardinal, {0, 0, titleBar, 0});
            break;
        }
        default:
            break;
        }
        xcb_flush(connection);
    }
    return 0;
}
