/*
 * Logs the line through Qt's message handler, leaving the window unused.
 */
#include "errorreport.h"

#include <QtGlobal>

void reportUncaughtError(QWidget *, const char *line)
{
    qCritical("%s", line);
}
