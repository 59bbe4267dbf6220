/*
 * Talks to a running mutter over D-Bus to set the scale of its first monitor and to take a picture
 * of that monitor. The scale is chosen from those the current mode supports, and the monitor's
 * connector is kept on the way; the capture names that connector to mutter, so setScale comes
 * first. A capture starts a screen cast, waits for its PipeWire node and has gst-launch-1.0 write
 * one frame to a PNG. Failures come back as a scale of 0 or a null image.
 */
#include "mutterscreen.h"

#include "childprocess.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QList>
#include <QProcess>
#include <QTest>
#include <QVariantMap>

#include <cmath>

namespace {

// ApplyMonitorsConfig's a(iiduba(ssa{sv})): where each logical monitor lies,
// its scale, and the monitors (connector and mode) that it shows on.
struct MonitorMode
{
    QString connector;
    QString mode;
    QVariantMap properties;
};

// The defaults describe a lone monitor: at the origin, not rotated, and primary. setScale fills in
// only the scale and the monitors.
struct LogicalMonitor
{
    int x = 0;
    int y = 0;
    double scale = 1;
    uint transform = 0;
    bool primary = true;
    QList<MonitorMode> monitors;
};

// The order of the streamed fields is the wire format: two strings and a map give (ssa{sv}).
// Another order or type would change the signature that mutter is sent.
QDBusArgument &operator<<(QDBusArgument &argument, const MonitorMode &monitor)
{
    argument.beginStructure();
    argument << monitor.connector << monitor.mode << monitor.properties;
    argument.endStructure();
    return argument;
}

// qDBusRegisterMetaType asks for both directions, though here the type is only sent.
const QDBusArgument &operator>>(const QDBusArgument &argument, MonitorMode &monitor)
{
    argument.beginStructure();
    argument >> monitor.connector >> monitor.mode >> monitor.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const LogicalMonitor &monitor)
{
    argument.beginStructure();
    // int, int, double, uint, bool and the list give iiduba(ssa{sv}), so the C++ types matter as
    // much as their order.
    argument << monitor.x << monitor.y << monitor.scale << monitor.transform << monitor.primary
             << monitor.monitors;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, LogicalMonitor &monitor)
{
    argument.beginStructure();
    argument >> monitor.x >> monitor.y >> monitor.scale >> monitor.transform >> monitor.primary
        >> monitor.monitors;
    argument.endStructure();
    return argument;
}

// The first monitor's connector, its current mode and the scales that mode
// supports, from GetCurrentState's a((ssss)a(siiddada{sv})a{sv}).
struct CurrentMonitor
{
    QString connector;
    QString mode;
    QList<double> scales;
};

// A QDBusArgument is read like a cursor, so even unwanted fields have to be streamed out in order
// to reach the next one. With no monitor, or no mode marked current, the scales stay empty, which
// setScale takes as failure.
CurrentMonitor firstMonitor(const QDBusArgument &monitors)
{
    CurrentMonitor current;
    monitors.beginArray();
    if (monitors.atEnd()) {
        monitors.endArray();
        return current;
    }
    monitors.beginStructure();
    QString vendor, product, serial;
    monitors.beginStructure();
    monitors >> current.connector >> vendor >> product >> serial;
    monitors.endStructure();
    monitors.beginArray();
    while (!monitors.atEnd()) {
        QString id;
        int width = 0, height = 0;
        double refreshRate = 0, preferredScale = 0;
        QList<double> scales;
        QVariantMap properties;
        monitors.beginStructure();
        monitors >> id >> width >> height >> refreshRate >> preferredScale >> scales >> properties;
        monitors.endStructure();
        // A mode without the key gives an invalid QVariant, which reads as false.
        if (properties.value(QStringLiteral("is-current")).toBool()) {
            current.mode = id;
            current.scales = scales;
        }
    }
    monitors.endArray();
    QVariantMap properties;
    monitors >> properties;
    // Each level read is let go only when it is ended.
    monitors.endStructure();
    monitors.endArray();
    return current;
}

const QString service = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");

} // namespace

// Blocks until the reply or an error comes. An error is logged and still returned, so callers look
// at the reply themselves.
QDBusMessage callMutter(const QDBusConnection &bus, const QString &service, const QString &path,
                        const QString &interface, const QString &method,
                        const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus.call(message);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qWarning("%s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
    return reply;
}

// The macro specialises a Qt template and so stands at global scope, outside the unnamed namespace
// that holds the types.
Q_DECLARE_METATYPE(MonitorMode)
Q_DECLARE_METATYPE(LogicalMonitor)

double MutterScreen::setScale(double scale)
{
    // QtDBus marshals only registered types, and a list counts as a type apart from its element.
    // Registering again on a later call does no harm.
    qDBusRegisterMetaType<MonitorMode>();
    qDBusRegisterMetaType<QList<MonitorMode>>();
    qDBusRegisterMetaType<LogicalMonitor>();
    qDBusRegisterMetaType<QList<LogicalMonitor>>();
    const QString displayConfig = QStringLiteral("org.gnome.Mutter.DisplayConfig");
    const QString path = QStringLiteral("/org/gnome/Mutter/DisplayConfig");
    const QDBusMessage state
        = callMutter(m_bus, displayConfig, path, displayConfig, QStringLiteral("GetCurrentState"));
    if (state.type() != QDBusMessage::ReplyMessage || state.arguments().size() != 4)
        return 0;
    const CurrentMonitor monitor = firstMonitor(state.arguments().at(1).value<QDBusArgument>());
    if (monitor.scales.isEmpty()) {
        qWarning("mutter reports no monitor with a current mode");
        return 0;
    }
    m_connector = monitor.connector;
    // Asked for 1.3 with 1, 1.25 and 1.5 supported, the distances are 0.3, 0.05 and 0.2, so 1.25
    // wins. On a tie the strict comparison keeps the scale listed first.
    double nearest = monitor.scales.first();
    for (double supported : monitor.scales)
        if (std::abs(supported - scale) < std::abs(nearest - scale))
            nearest = supported;

    constexpr uint temporary = 1;
    const LogicalMonitor logical {
        .scale = nearest,
        .monitors = {{.connector = monitor.connector, .mode = monitor.mode, .properties = {}}}};
    // Argument 0 of the state is its serial, handed back so that mutter can tell whether the
    // configuration was built on the current state.
    const QDBusMessage reply = callMutter(
        m_bus, displayConfig, path, displayConfig, QStringLiteral("ApplyMonitorsConfig"),
        {state.arguments().at(0), temporary, QVariant::fromValue(QList<LogicalMonitor> {logical}),
         QVariantMap()});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return 0;
    return nearest;
}

namespace {

// Where a screen cast stream's frames come out in PipeWire: the node that
// mutter names in the stream's PipeWireStreamAdded signal.
class StreamNode : public QObject
{
    Q_OBJECT

public:
    // 0 means that no stream has been announced yet.
    uint node = 0;

public slots:
    void added(uint id) { node = id; }
};

// One screen cast of the monitor: asks mutter for it, and ends it.
class ScreenCast
{
public:
    // Goes from session to stream to start. Where a reply carries no arguments it stops there, the
    // node stays 0, and node() gives 0 once its wait runs out.
    ScreenCast(const QDBusConnection &bus, const QString &connector) : m_bus(bus)
    {
        const QDBusMessage session
            = callMutter(m_bus, service, QStringLiteral("/org/gnome/Mutter/ScreenCast"),
                         QStringLiteral("org.gnome.Mutter.ScreenCast"),
                         QStringLiteral("CreateSession"), {QVariantMap()});
        if (session.arguments().isEmpty())
            return;
        // Kept before the recording is asked for, so that the destructor stops the session even if
        // that step yields nothing.
        m_session = session.arguments().constFirst().value<QDBusObjectPath>().path();
        // The pointer stays out of the picture.
        const QVariantMap options {{QStringLiteral("cursor-mode"), 0u}};
        const QDBusMessage stream
            = callMutter(m_bus, service, m_session, sessionInterface,
                         QStringLiteral("RecordMonitor"), {connector, options});
        if (stream.arguments().isEmpty())
            return;
        // QtDBus delivers signals to slots named as text only.
        m_bus.connect(service, stream.arguments().constFirst().value<QDBusObjectPath>().path(),
                      QStringLiteral("org.gnome.Mutter.ScreenCast.Stream"),
                      QStringLiteral("PipeWireStreamAdded"), &m_node, SLOT(added(uint)));
        // Comes after the connect: the stream is announced once the session starts, and a signal
        // sent before the slot was connected would be lost.
        callMutter(m_bus, service, m_session, sessionInterface, QStringLiteral("Start"));
    }

    ~ScreenCast()
    {
        if (!m_session.isEmpty())
            callMutter(m_bus, service, m_session, sessionInterface, QStringLiteral("Stop"));
    }

    // A copy would stop the same session a second time.
    ScreenCast(const ScreenCast &) = delete;
    ScreenCast &operator=(const ScreenCast &) = delete;

    // The PipeWire node of the stream once mutter has made it, or 0.
    uint node()
    {
        // qWaitFor runs the event loop while it waits, which lets the signal reach the slot.
        return QTest::qWaitFor([&] { return m_node.node != 0; }, testTimeoutMs) ? m_node.node : 0;
    }

private:
    QDBusConnection m_bus;
    QString m_session;
    StreamNode m_node;
};

} // namespace

// The environment has to lead gst-launch-1.0 to the PipeWire that mutter streams to. A missing
// node ends the capture at once; only a failed recording is tried again.
QImage MutterScreen::capture(const QProcessEnvironment &environment, const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("frame.png"));
    // Now and then pipewiresrc links to a new stream but no frame comes; a
    // new cast then brings one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Lives for one attempt: its destructor stops the session at the end of each pass, after
        // the recorder has ended.
        ScreenCast cast(m_bus, m_connector);
        const uint node = cast.node();
        if (node == 0)
            return {};
        QProcess gstreamer;
        gstreamer.setProcessEnvironment(environment);
        gstreamer.setProcessChannelMode(QProcess::ForwardedChannels);
        // num-buffers=1 ends the stream after one frame, so the recorder exits by itself with the
        // PNG complete.
        gstreamer.start(QStringLiteral("gst-launch-1.0"),
                        {QStringLiteral("-q"), QStringLiteral("pipewiresrc"),
                         QStringLiteral("path=%1").arg(node), QStringLiteral("num-buffers=1"),
                         QStringLiteral("!"), QStringLiteral("videoconvert"), QStringLiteral("!"),
                         QStringLiteral("pngenc"), QStringLiteral("!"), QStringLiteral("filesink"),
                         QStringLiteral("location=") + file});
        if (gstreamer.waitForFinished(testTimeoutMs / 2)
            && gstreamer.exitStatus() == QProcess::NormalExit && gstreamer.exitCode() == 0)
            return QImage(file);
        // A recorder still waiting for a frame is ended and reaped before the next attempt writes
        // to the same file.
        gstreamer.kill();
        gstreamer.waitForFinished();
    }
    qWarning("no frame came from mutter's screen cast");
    return {};
}

#include "mutterscreen.moc"
