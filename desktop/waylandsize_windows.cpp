#include "waylandsize.h"

// Windows bounds a window's size by its minimum and maximum itself.
void keepWaylandWindowsToTheirSize() { }
