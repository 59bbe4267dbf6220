#include "platformtheme.h"

#include <QGuiApplication>

void keepToQtsOwnTheme()
{
    // Qt reads it as it starts: it then picks no theme by the desktop, and
    // takes no colours or fonts from one.
    QGuiApplication::setDesktopSettingsAware(false);
}
