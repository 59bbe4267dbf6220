#pragma once

// Qt's messages after start-up, as Qt's default handler prints them, except
// that a message the same as the one before is not printed again, and that
// a broken display connection ends the program with status 1 once its line
// is out. It changes no message and adds none of its own.
//
// When the display connection breaks, each of Qt's threads that notices
// says so and ends the program: the one line could come out twice, and
// Qt 6.8 ends a Wayland client with status 255 where Qt 6.4 and X11 give 1.
void handleQtMessages();
