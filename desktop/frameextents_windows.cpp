#include "frameextents.h"

#include <QWindow>

// Windows gives a window its frame when it is created.
QMargins frameBeforeShowing(QWindow *window)
{
    return window->frameMargins();
}
