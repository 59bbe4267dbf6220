// A service on a test's own session bus that answers as mutter and the
// desktop portal do, or as a broken or hostile one might:
//
//     desktopservice MUTTER X11 PORTAL
//
// Each argument names what one service answers: mutter's display
// configuration (GetCurrentState), mutter's X11 scale (the UiScalingFactor
// property) and the portal's settings (Read of GNOME's button layout); or
// "absent", and the service's name stays free. It writes "ready" once it
// owns its names and answers until it is ended. A call that is not the one
// the service answers gets an error, as from a service that has no such
// method or setting.
#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The first two serve both as the bus name and as the interface name that a caller gives; the
// portal's is a bus name alone, as its settings have an interface of their own.
constexpr const char *mutterName = "org.gnome.Mutter.DisplayConfig";
constexpr const char *x11Name = "org.gnome.Mutter.X11";
constexpr const char *portalName = "org.freedesktop.portal.Desktop";

// Longer than any caller waits.
constexpr auto lateBy = std::chrono::seconds(30);

// libdbus wants the address of the value, which for a string is the address of the pointer. It
// copies the text into the message, so the text need not outlive the call.
void appendString(DBusMessageIter *iter, const char *text)
{
    dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text);
}

// T must have exactly the size libdbus reads for the type, which it cannot check through the
// pointer. Callers therefore spell out dbus_bool_t, say: a C++ bool is one byte where four are
// read.
template<typename T> void appendBasic(DBusMessageIter *iter, int type, T value)
{
    dbus_message_iter_append_basic(iter, type, &value);
}

// A value in a variant, or a dictionary entry of one, of the given D-Bus type.
template<typename T> void appendVariant(DBusMessageIter *iter, int type, T value)
{
    // The type code is itself the signature of a basic type: DBUS_TYPE_INT32 gives "i". A
    // container type would need a longer signature and does not work here.
    const char signature[] = {char(type), '\0'};
    DBusMessageIter variant;
    dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &variant);
    appendBasic(&variant, type, value);
    dbus_message_iter_close_container(iter, &variant);
}

template<typename T>
void appendEntry(DBusMessageIter *dictionary, const char *key, int type, T value)
{
    // A dictionary entry takes no signature of its own: it follows from the string and the variant
    // appended, and has to match the "{sv}" with which the caller opened the array.
    DBusMessageIter entry;
    dbus_message_iter_open_container(dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    appendString(&entry, key);
    appendVariant(&entry, type, value);
    dbus_message_iter_close_container(dictionary, &entry);
}

void appendEmptyDictionary(DBusMessageIter *iter)
{
    // The element type is given even though no element follows, since the array's signature is
    // part of the message.
    DBusMessageIter dictionary;
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "{sv}", &dictionary);
    dbus_message_iter_close_container(iter, &dictionary);
}

// (connector, vendor, product, serial)
void appendMonitorIdentity(DBusMessageIter *iter)
{
    DBusMessageIter identity;
    dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &identity);
    for (const char *field : {"Virtual-1", "MetaProducts Inc.", "MetaMonitor", "0x123456"})
        appendString(&identity, field);
    dbus_message_iter_close_container(iter, &identity);
}

// One monitor with one mode, 1920 x 1080 at 60 Hz.
void appendMonitors(DBusMessageIter *iter)
{
    // One iterator for each level of nesting. While an inner container is open, its parent must
    // not be appended to, so each is closed before the next value goes into the level above.
    DBusMessageIter monitors, monitor, modes, mode, scales;
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "((ssss)a(siiddada{sv})a{sv})",
                                     &monitors);
    dbus_message_iter_open_container(&monitors, DBUS_TYPE_STRUCT, nullptr, &monitor);
    appendMonitorIdentity(&monitor);
    dbus_message_iter_open_container(&monitor, DBUS_TYPE_ARRAY, "(siiddada{sv})", &modes);
    dbus_message_iter_open_container(&modes, DBUS_TYPE_STRUCT, nullptr, &mode);
    appendString(&mode, "1920x1080@60.000");
    appendBasic<dbus_int32_t>(&mode, DBUS_TYPE_INT32, 1920);
    appendBasic<dbus_int32_t>(&mode, DBUS_TYPE_INT32, 1080);
    appendBasic(&mode, DBUS_TYPE_DOUBLE, 60.0);
    appendBasic(&mode, DBUS_TYPE_DOUBLE, 1.0);
    // The supported scales are a plain array of doubles. They stay the same whatever scale the
    // logical monitors report.
    dbus_message_iter_open_container(&mode, DBUS_TYPE_ARRAY, "d", &scales);
    for (const double scale : {1.0, 1.25, 1.5, 2.0})
        appendBasic(&scales, DBUS_TYPE_DOUBLE, scale);
    dbus_message_iter_close_container(&mode, &scales);
    appendEmptyDictionary(&mode);
    dbus_message_iter_close_container(&modes, &mode);
    dbus_message_iter_close_container(&monitor, &modes);
    appendEmptyDictionary(&monitor);
    dbus_message_iter_close_container(&monitors, &monitor);
    dbus_message_iter_close_container(iter, &monitors);
}

// (x, y, scale, transform, primary, monitors, properties) for each scale.
void appendLogicalMonitors(DBusMessageIter *iter, const std::vector<double> &scales)
{
    // An empty list of scales still writes the array, with nothing in it, so the reply keeps its
    // signature.
    DBusMessageIter logicalMonitors;
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "(iiduba(ssss)a{sv})",
                                     &logicalMonitors);
    // The monitors stand side by side, 1920 apart whatever their scale: scales {1, 1.5} give x = 0
    // and x = 1920. The largest list used here, 20000 scales, ends near 38.4 million, well within
    // an int32.
    dbus_int32_t x = 0;
    for (const double scale : scales) {
        DBusMessageIter logicalMonitor, monitors;
        dbus_message_iter_open_container(&logicalMonitors, DBUS_TYPE_STRUCT, nullptr,
                                         &logicalMonitor);
        appendBasic(&logicalMonitor, DBUS_TYPE_INT32, x);
        appendBasic<dbus_int32_t>(&logicalMonitor, DBUS_TYPE_INT32, 0);
        appendBasic(&logicalMonitor, DBUS_TYPE_DOUBLE, scale);
        appendBasic<dbus_uint32_t>(&logicalMonitor, DBUS_TYPE_UINT32, 0);
        // Only the first monitor is at x = 0, so exactly one is primary as long as there is a
        // scale at all.
        appendBasic<dbus_bool_t>(&logicalMonitor, DBUS_TYPE_BOOLEAN, x == 0);
        dbus_message_iter_open_container(&logicalMonitor, DBUS_TYPE_ARRAY, "(ssss)", &monitors);
        appendMonitorIdentity(&monitors);
        dbus_message_iter_close_container(&logicalMonitor, &monitors);
        appendEmptyDictionary(&logicalMonitor);
        dbus_message_iter_close_container(&logicalMonitors, &logicalMonitor);
        x += 1920;
    }
    dbus_message_iter_close_container(iter, &logicalMonitors);
}

// mutter's layout modes: 1 logical, 2 physical.
enum class LayoutMode { Logical, Physical, None, AsString, AsInt32 };

// Describes one GetCurrentState reply. The defaults make a well-formed one, so that a kind of
// answer changes just the part it is about.
struct State
{
    // One logical monitor for each scale, in this order from left to right.
    std::vector<double> scales;
    LayoutMode layoutMode = LayoutMode::Logical;
    // Properties before the layout mode, each of its own name.
    int otherProperties = 1;
    // If false, the reply ends after the logical monitors: the last argument is left out
    // altogether, not sent as an empty dictionary.
    bool withProperties = true;
};

// Appends the arguments in the order of the method's signature: serial, monitors, logical
// monitors, properties. The reply must have no arguments yet.
void appendState(DBusMessage *reply, const State &state)
{
    DBusMessageIter arguments;
    dbus_message_iter_init_append(reply, &arguments);
    appendBasic<dbus_uint32_t>(&arguments, DBUS_TYPE_UINT32, 1);
    appendMonitors(&arguments);
    appendLogicalMonitors(&arguments, state.scales);
    if (!state.withProperties)
        return;
    DBusMessageIter properties;
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &properties);
    // The layout mode comes after all of these, so a reader has to walk past them to find it. With
    // 5000, the names are "supports-changing-layout-mode" and then "property-1" to
    // "property-4999".
    for (int i = 0; i < state.otherProperties; ++i) {
        const std::string name
            = i == 0 ? "supports-changing-layout-mode" : "property-" + std::to_string(i);
        appendEntry<dbus_bool_t>(&properties, name.c_str(), DBUS_TYPE_BOOLEAN, true);
    }
    switch (state.layoutMode) {
    case LayoutMode::Logical:
        appendEntry<dbus_uint32_t>(&properties, "layout-mode", DBUS_TYPE_UINT32, 1);
        break;
    case LayoutMode::Physical:
        appendEntry<dbus_uint32_t>(&properties, "layout-mode", DBUS_TYPE_UINT32, 2);
        break;
    // The right key with a value of the wrong type: a string here, and below a signed integer that
    // holds the same 1 as the proper unsigned one.
    case LayoutMode::AsString:
        appendEntry(&properties, "layout-mode", DBUS_TYPE_STRING, "logical");
        break;
    case LayoutMode::AsInt32:
        appendEntry<dbus_int32_t>(&properties, "layout-mode", DBUS_TYPE_INT32, 1);
        break;
    case LayoutMode::None:
        break;
    }
    dbus_message_iter_close_container(&arguments, &properties);
}

// The reply that a kind of answer gives, or none for an error; empty is a
// reply with no arguments.
DBusMessage *mutterReply(DBusMessage *call, std::string_view kind)
{
    DBusMessage *reply = dbus_message_new_method_return(call);
    // The inner braces are a list of elements, not a size: one monitor at scale 1.25, with logical
    // layout.
    State state {{1.25}};
    // Both keep the default state. They differ only in time: answer() marks "slow" as late.
    if (kind == "fractional" || kind == "slow") {
    } else if (kind == "unscaled") {
        state.scales = {1};
    } else if (kind == "physical") {
        state = {{2}, LayoutMode::Physical};
    } else if (kind == "two-monitors") {
        state.scales = {1, 1.5};
    } else if (kind == "no-layout-mode") {
        state.layoutMode = LayoutMode::None;
    } else if (kind == "layout-mode-string") {
        state.layoutMode = LayoutMode::AsString;
    } else if (kind == "layout-mode-int32") {
        state.layoutMode = LayoutMode::AsInt32;
    } else if (kind == "no-logical-monitors") {
        state.scales = {};
    } else if (kind == "truncated") {
        state.withProperties = false;
    } else if (kind == "huge") {
        // The one scale that differs comes last, so a reader that stops early sees 1 and not 1.5.
        state.scales.assign(20000, 1);
        state.scales.back() = 1.5;
        state.otherProperties = 5000;
    } else if (kind == "wrong-type") {
        // A well-formed message whose only argument is a string, where the caller expects the
        // unsigned serial first.
        DBusMessageIter arguments;
        dbus_message_iter_init_append(reply, &arguments);
        appendString(&arguments, "logical 1.25");
        return reply;
    } else if (kind == "empty") {
        return reply;
    } else {
        // The reply was made before the kind was known, so it has to be released here or it would
        // leak.
        dbus_message_unref(reply);
        return nullptr;
    }
    appendState(reply, state);
    return reply;
}

// Properties.Get returns a single variant, so the faulty kinds vary either what is in the variant
// or whether there is one. Ownership is as in mutterReply().
DBusMessage *x11Reply(DBusMessage *call, std::string_view kind)
{
    DBusMessage *reply = dbus_message_new_method_return(call);
    DBusMessageIter arguments;
    dbus_message_iter_init_append(reply, &arguments);
    if (kind == "2" || kind == "slow") {
        appendVariant<dbus_int32_t>(&arguments, DBUS_TYPE_INT32, 2);
    } else if (kind == "wrong-type") {
        appendVariant(&arguments, DBUS_TYPE_DOUBLE, 2.0);
    } else if (kind == "not-a-variant") {
        // The right number, but bare: the reply's signature is "i" instead of "v".
        appendBasic<dbus_int32_t>(&arguments, DBUS_TYPE_INT32, 2);
    } else if (kind != "empty") {
        // "empty" skips this branch and returns the reply as it was made, without arguments.
        dbus_message_unref(reply);
        return nullptr;
    }
    return reply;
}

// The button layout in a variant, in one more for older portals.
void appendLayout(DBusMessageIter *arguments, const std::string &layout, bool nested)
{
    if (!nested) {
        appendVariant(arguments, DBUS_TYPE_STRING, layout.c_str());
        return;
    }
    // The outer variant has the signature "v" and holds the inner one, which holds the string. A
    // reader has to unwrap twice to reach the text.
    DBusMessageIter variant;
    dbus_message_iter_open_container(arguments, DBUS_TYPE_VARIANT, "v", &variant);
    appendVariant(&variant, DBUS_TYPE_STRING, layout.c_str());
    dbus_message_iter_close_container(arguments, &variant);
}

// Gives the button layout as the text GNOME keeps, in which a colon parts the left side of the
// title bar from the right. Ownership is as in mutterReply().
DBusMessage *portalReply(DBusMessage *call, std::string_view kind)
{
    DBusMessage *reply = dbus_message_new_method_return(call);
    DBusMessageIter arguments;
    dbus_message_iter_init_append(reply, &arguments);
    if (kind == "close-nested" || kind == "slow") {
        appendLayout(&arguments, "appmenu:close", true);
    } else if (kind == "close") {
        appendLayout(&arguments, "appmenu:close", false);
    } else if (kind == "no-close") {
        appendLayout(&arguments, "appmenu:minimize,maximize", true);
    } else if (kind == "truncated") {
        // The message itself is whole; it is the text that breaks off within the last button's
        // name.
        appendLayout(&arguments, "appmenu:clo", true);
    } else if (kind == "huge") {
        // 100000 times the 8 characters of "appmenu," and then ":close" make 800006 characters,
        // with the close button at the very end.
        std::string layout;
        for (int i = 0; i < 100000; ++i)
            layout += "appmenu,";
        appendLayout(&arguments, layout + ":close", true);
    } else if (kind == "wrong-type") {
        // Nested like a proper answer, so that the wrong type shows only once both variants are
        // unwrapped.
        DBusMessageIter variant;
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "v", &variant);
        appendVariant<dbus_uint32_t>(&variant, DBUS_TYPE_UINT32, 1);
        dbus_message_iter_close_container(&arguments, &variant);
    } else if (kind != "empty") {
        dbus_message_unref(reply);
        return nullptr;
    }
    return reply;
}

// False as well when the call has fewer arguments or others than strings.
bool argumentsAre(DBusMessage *call, std::string_view first, std::string_view second)
{
    // The texts belong to the message and must not be freed. They are compared only after
    // dbus_message_get_args() has succeeded, as they may still be null otherwise; comparing with a
    // string_view compares the characters, not the pointers.
    const char *a = nullptr;
    const char *b = nullptr;
    return dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &a, DBUS_TYPE_STRING, &b,
                                 DBUS_TYPE_INVALID)
        && a == first && b == second;
}

struct Kinds
{
    // Views into argv, which lasts as long as the process.
    std::string_view mutter, x11, portal;
};

// The answer to a call, and whether it is to come late.
std::pair<DBusMessage *, bool> answer(DBusMessage *call, const Kinds &kinds)
{
    // The destination has to be the well-known name: a call sent to the connection's unique name
    // matches none of the services and gets the error.
    const auto is = [&](const char *destination, const char *path, const char *interface,
                        const char *method) {
        return dbus_message_has_destination(call, destination) && dbus_message_has_path(call, path)
            && dbus_message_is_method_call(call, interface, method);
    };
    // Stays empty unless a call matches, so an unmatched call gets the NotFound error, and at
    // once. Only a matched call whose kind is "error" gets the general failure.
    std::string_view kind;
    DBusMessage *reply = nullptr;
    if (is(mutterName, "/org/gnome/Mutter/DisplayConfig", mutterName, "GetCurrentState")) {
        kind = kinds.mutter;
        reply = mutterReply(call, kind);
    } else if (is(x11Name, "/org/gnome/Mutter/X11", DBUS_INTERFACE_PROPERTIES, "Get")
               && argumentsAre(call, x11Name, "UiScalingFactor")) {
        kind = kinds.x11;
        reply = x11Reply(call, kind);
    } else if (is(portalName, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                  "Read")
               && argumentsAre(call, "org.gnome.desktop.wm.preferences", "button-layout")) {
        kind = kinds.portal;
        reply = portalReply(call, kind);
    }
    if (!reply)
        reply = dbus_message_new_error(
            call, kind == "error" ? DBUS_ERROR_FAILED : "org.freedesktop.portal.Error.NotFound",
            "no such setting");
    // The reply is not null here, and the caller owns it.
    return {reply, kind == "slow"};
}

} // namespace

// Ends with 2 for a wrong command line, 1 if the bus cannot be reached or refuses a name, and 0
// once the connection is closed.
int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MUTTER X11 PORTAL\n", argv[0]);
        return 2;
    }
    const Kinds kinds {argv[1], argv[2], argv[3]};
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!connection) {
        std::fprintf(stderr, "desktopservice: %s\n", error.message);
        return 1;
    }
    // A name that the service of a test's earlier case still holds comes
    // once that one has gone: the bus says so with NameAcquired.
    std::set<std::string> waitingFor;
    const std::pair<const char *, std::string_view> names[]
        = {{mutterName, kinds.mutter}, {x11Name, kinds.x11}, {portalName, kinds.portal}};
    for (const auto &[name, kind] : names) {
        if (kind == "absent")
            continue;
        // The set holds the names asked for but not yet owned. Where all three are "absent" it
        // stays empty, and the service is ready on its first pass.
        waitingFor.insert(name);
        // Without flags, the request joins the queue if the name is taken, which is no error.
        // Owned at once or later, the name is announced with NameAcquired, so the result needs a
        // check only for failure.
        if (dbus_bus_request_name(connection, name, 0, &error) < 0) {
            std::fprintf(stderr, "desktopservice: %s\n", error.message);
            return 1;
        }
    }
    // Late answers, in the order they are due, while the service answers
    // other calls.
    using Clock = std::chrono::steady_clock;
    // All answers are delayed equally and the clock does not run backwards, so appending keeps the
    // queue sorted and only its front needs checking: calls at 0 s and 5 s are due at 30 s and 35
    // s.
    std::deque<std::pair<Clock::time_point, DBusMessage *>> late;
    bool ready = false;
    int waitMs = -1;
    // Messages are taken from the queue before the first wait, because some may have arrived while
    // the names were being requested. Waiting for new traffic first could sleep with those unread.
    do {
        while (!late.empty() && late.front().first <= Clock::now()) {
            // Sending queues the message with a reference of the connection's own, so ours is
            // released right after. What is still unsent goes out in dbus_connection_read_write().
            dbus_connection_send(connection, late.front().second, nullptr);
            dbus_message_unref(late.front().second);
            late.pop_front();
        }
        while (DBusMessage *message = dbus_connection_pop_message(connection)) {
            const char *name = nullptr;
            if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameAcquired")
                && dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name,
                                         DBUS_TYPE_INVALID)) {
                // The name points into the message, so it is used before the message is released
                // below. The bus also announces the connection's unique name, which is not in the
                // set; erasing it does nothing.
                waitingFor.erase(name);
            } else if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
                const auto [reply, isLate] = answer(message, kinds);
                if (isLate) {
                    // The queue takes over the reference to the reply until it is sent.
                    late.emplace_back(Clock::now() + lateBy, reply);
                } else {
                    dbus_connection_send(connection, reply, nullptr);
                    dbus_message_unref(reply);
                }
            }
            dbus_message_unref(message);
        }
        // Written once. The flush is needed because standard output to a pipe is buffered, and
        // whoever waits for the line would not see it.
        if (!ready && waitingFor.empty()) {
            std::puts("ready");
            std::fflush(stdout);
            ready = true;
        }
        // Until the next message, or until the next late answer is due.
        waitMs = -1;
        if (!late.empty()) {
            const auto due = late.front().first - Clock::now();
            // Rounded up, so that the wait does not end just before the answer is due and spin:
            // 0.4 ms becomes 1. An answer that fell due during this pass gives a negative time,
            // which is raised to 0, since -1 would mean waiting without limit.
            waitMs = std::max(0, int(std::chrono::ceil<std::chrono::milliseconds>(due).count()));
        }
    } while (dbus_connection_read_write(connection, waitMs));
    // Reached when the bus has closed the connection. Answers still waiting are dropped with the
    // process.
    return 0;
}
