#include "gnomeplatform.h"

// There is no GNOME session on Windows, and Qt has one platform there.
void chooseGnomePlatform() { }
