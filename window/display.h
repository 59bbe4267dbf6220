#pragma once

// The window needs a display. Qt aborts with a core dump when it has none, or
// lacks the plugin for the one there is; the program instead says so in one
// line on stderr and ends with status 1 (display.cpp). A Windows session
// always has its desktop (display_windows.cpp).

// Returns false, having said so, when no display is set at all.
bool displayIsSet();

// While it lives, an unreachable display ends the program the same way; it
// lives while QApplication connects. On its end, Qt's own handler of
// messages is back.
class QuietPlatformFailure
{
public:
    QuietPlatformFailure();
    ~QuietPlatformFailure();
    QuietPlatformFailure(const QuietPlatformFailure &) = delete;
    QuietPlatformFailure &operator=(const QuietPlatformFailure &) = delete;
};
