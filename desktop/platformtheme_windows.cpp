#include "platformtheme.h"

// Windows has one platform theme, Qt's own, and no theme loads another
// toolkit.
void keepToQtsOwnTheme() { }
