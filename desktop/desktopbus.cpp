#include "desktopbus.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace {

struct ConnectionEnd
{
    void operator()(DBusConnection *connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};

struct MessageEnd
{
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};

using Message = std::unique_ptr<DBusMessage, MessageEnd>;

constexpr int replyTimeoutMs = 1000;
constexpr int portalTimeoutMs = 3000;

// The reply to a call on the session bus, or none when the bus, the service
// or the call fails; nameIsFree, if given, says whether no one has the
// service's name.
Message call(const char *service, const char *path, const char *interface, const char *method,
             const char *const (&arguments)[2] = {nullptr, nullptr}, int timeoutMs = replyTimeoutMs,
             bool *nameIsFree = nullptr)
{
    DBusError error;
    dbus_error_init(&error);
    const std::unique_ptr<DBusConnection, ConnectionEnd> bus(
        dbus_bus_get_private(DBUS_BUS_SESSION, &error));
    if (!bus) {
        dbus_error_free(&error);
        return {};
    }
    dbus_connection_set_exit_on_disconnect(bus.get(), false);
    const Message request(dbus_message_new_method_call(service, path, interface, method));
    if (!request
        || (arguments[0]
            && !dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &arguments[0],
                                         DBUS_TYPE_STRING, &arguments[1], DBUS_TYPE_INVALID)))
        return {};
    Message reply(
        dbus_connection_send_with_reply_and_block(bus.get(), request.get(), timeoutMs, &error));
    if (nameIsFree)
        *nameIsFree = dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN);
    dbus_error_free(&error);
    return reply;
}

double largestScale(DBusMessageIter logicalMonitors)
{
    double largest = 1;
    DBusMessageIter monitor;
    for (dbus_message_iter_recurse(&logicalMonitors, &monitor);
         dbus_message_iter_get_arg_type(&monitor) == DBUS_TYPE_STRUCT;
         dbus_message_iter_next(&monitor)) {
        // (x, y, scale, …)
        DBusMessageIter field;
        dbus_message_iter_recurse(&monitor, &field);
        dbus_message_iter_next(&field);
        dbus_message_iter_next(&field);
        double scale = 1;
        dbus_message_iter_get_basic(&field, &scale);
        largest = std::max(largest, scale);
    }
    return largest;
}

// The scale that mutter tells X clients to draw at: 1 unless mutter 47 or
// later draws them at the monitors' density (xwayland-native-scaling), when
// it is the largest monitor scale rounded up. mutter before 47 has no such
// service. None when mutter's answer is not a scale: it may then be any.
std::optional<int> xClientScale()
{
    const char *const property[] = {"org.gnome.Mutter.X11", "UiScalingFactor"};
    bool nameIsFree = false;
    const Message reply
        = call("org.gnome.Mutter.X11", "/org/gnome/Mutter/X11", "org.freedesktop.DBus.Properties",
               "Get", property, replyTimeoutMs, &nameIsFree);
    if (!reply && nameIsFree)
        return 1;
    DBusMessageIter value;
    if (!reply || !dbus_message_iter_init(reply.get(), &value)
        || dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_VARIANT)
        return {};
    DBusMessageIter inner;
    dbus_message_iter_recurse(&value, &inner);
    if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INT32)
        return {};
    dbus_int32_t scale = 1;
    dbus_message_iter_get_basic(&inner, &scale);
    return scale;
}

// mutter's layout mode is 1 when its monitors are laid out in logical units,
// 2 when in physical pixels.
bool layoutModeIsLogical(DBusMessageIter properties)
{
    constexpr dbus_uint32_t logical = 1;
    DBusMessageIter entry;
    for (dbus_message_iter_recurse(&properties, &entry);
         dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&entry)) {
        DBusMessageIter field;
        dbus_message_iter_recurse(&entry, &field);
        const char *key = nullptr;
        dbus_message_iter_get_basic(&field, &key);
        if (std::string_view(key) != "layout-mode")
            continue;
        dbus_message_iter_next(&field);
        DBusMessageIter value;
        dbus_message_iter_recurse(&field, &value);
        if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_UINT32)
            return false;
        dbus_uint32_t mode = 0;
        dbus_message_iter_get_basic(&value, &mode);
        return mode == logical;
    }
    return false;
}

} // namespace

bool mutterScalesXWindowsUp()
{
    const Message reply = call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                               "org.gnome.Mutter.DisplayConfig", "GetCurrentState");
    if (!reply
        || !dbus_message_has_signature(reply.get(),
                                       "ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}"))
        return false;
    // (serial, monitors, logical monitors, properties)
    DBusMessageIter argument;
    dbus_message_iter_init(reply.get(), &argument);
    dbus_message_iter_next(&argument);
    dbus_message_iter_next(&argument);
    const DBusMessageIter logicalMonitors = argument;
    dbus_message_iter_next(&argument);
    if (!layoutModeIsLogical(argument))
        return false;
    const std::optional<int> xScale = xClientScale();
    return xScale && largestScale(logicalMonitors) > *xScale;
}

bool desktopPortalOffersClose()
{
    const char *const settings[] = {"org.gnome.desktop.wm.preferences", "button-layout"};
    // The portal may have to be started for this call.
    const Message reply
        = call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
               "org.freedesktop.portal.Settings", "Read", settings, portalTimeoutMs);
    DBusMessageIter value;
    if (!reply || !dbus_message_iter_init(reply.get(), &value))
        return false;
    // A string in a variant, which older portals wrap in one more.
    while (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&value, &inner);
        value = inner;
    }
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_STRING)
        return false;
    const char *layout = nullptr;
    dbus_message_iter_get_basic(&value, &layout);
    return std::string_view(layout).find("close") != std::string_view::npos;
}
