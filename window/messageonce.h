#pragma once

// Qt's messages after start-up, as Qt's default handler prints them, except
// that a message the same as the one before is not printed again. It changes
// no message and adds none of its own.
//
// When the display connection breaks, each of Qt's threads that notices
// says so before the program ends, so the one line could come out twice.
void printEachMessageOnce();
