#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QVariantList>

// mutter's one monitor as the desktop's display settings and a screen
// recorder see it: its scale set through mutter's DisplayConfig interface,
// and what mutter composites on it captured through its ScreenCast
// interface into PipeWire, one frame taken out with GStreamer's
// pipewiresrc. It starts neither mutter nor PipeWire.
class MutterScreen
{
public:
    explicit MutterScreen(const QDBusConnection &bus) : m_bus(bus) { }

    // Gives the monitor the supported scale nearest to the one asked for,
    // and returns it; 0 (having said why) when mutter refuses.
    double setScale(double scale);
    // One frame of the monitor, taken with gst-launch-1.0 in the given
    // environment (which reaches the PipeWire that mutter uses) into a file
    // in the given folder; a null image (having said why) when none came.
    QImage capture(const QProcessEnvironment &environment, const QString &folder);

private:
    QDBusConnection m_bus;
    QString m_connector;
};

// Calls a method of one of mutter's services on the bus and waits for the
// answer. An error answer is also told as a warning that names the method.
QDBusMessage callMutter(const QDBusConnection &bus, const QString &service, const QString &path,
                        const QString &interface, const QString &method,
                        const QVariantList &arguments = {});
