/*
 * On Wayland, an application-wide event filter swallows any window resize outside that window's
 * limits and requests the nearest size within them.
 */
#include "waylandsize.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QWindow>

namespace {

class SizeKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Resize || !watched->isWindowType())
            return false;
        auto *window = static_cast<QWindow *>(watched);
        const QSize given = static_cast<QResizeEvent *>(event)->size();
        const QSize own = given.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
        // A size put back is already within the limits, so its own resize event passes here.
        if (given == own)
            return false;
        // The widget never sees the size; the resize put back follows.
        window->resize(own);
        return true;
    }
};

} // namespace

void keepWaylandWindowsToTheirSize()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // Needs the application object to exist: it is the filter's parent and passes it the events of
    // every window.
    QCoreApplication::instance()->installEventFilter(new SizeKeeper(QCoreApplication::instance()));
}
