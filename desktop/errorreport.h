#pragma once

class QWidget;

// Tells the user of an error that an event handler did not catch, in one
// line, as programs on the desktop do: on stderr on Linux (errorreport.cpp),
// in a message box over the window on Windows (errorreport_windows.cpp),
// where a program has no terminal to print to. It neither hides the window
// nor ends the program; runEventHandler does.
void reportUncaughtError(QWidget *window, const char *line);
