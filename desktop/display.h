#pragma once

// The window needs a display. Qt aborts with a core dump when it has none, or
// lacks the plugin for the one there is, or for the platform asked for; and
// some of its platforms start without a screen (linuxfb with no framebuffer).
// The program instead says so in one line on stderr and ends with status 1
// (display.cpp). A Windows session always has its desktop, with a screen
// (display_windows.cpp).

// Returns false, having said so, when no display is set at all.
bool displayIsSet();

// Ends the program in the same way when Qt has started without a screen,
// before any of Qt is torn down: a platform without a screen (linuxfb)
// leaves its input devices set up.
void endUnlessScreen();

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
