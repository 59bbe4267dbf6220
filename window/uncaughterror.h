#pragma once

#include <functional>

class QWidget;

// Runs an event handler for a control and stands for the toolkit's default
// handling of an error that the handler does not catch: the error is shown
// in one line (reportUncaughtError), the control's window disappears so that
// no further event reaches it, and the program ends with status 1 as soon as
// the event loop runs.
// No exception ever crosses Qt's event loop.
// Returns whether the handler ran to its end.
bool runEventHandler(QWidget *source, const std::function<void()> &handler);
