#include "display.h"

// A Windows session always has a desktop to show the window on, and Qt's
// windows platform plugin comes with the program: there is nothing to check
// before Qt starts, and nothing of Qt's to quiet while it does.

bool displayIsSet()
{
    return true;
}

void endUnlessScreen() { }

QuietPlatformFailure::QuietPlatformFailure() = default;

QuietPlatformFailure::~QuietPlatformFailure() = default;
