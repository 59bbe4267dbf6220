#pragma once

#include <QSet>
#include <QStringList>
#include <QTimer>

// How the user is told of an uncaught error, beyond the line the program
// logs: on Windows a message box over the window, which waits for the user.
// While one of these lives, each such box that opens in this thread is read
// and answered with OK, as a user would; elsewhere there is none to answer.
class ErrorBoxes
{
public:
    ErrorBoxes();

    // Whether this platform shows the error in a box at all.
    static bool areShown();
    // The text of each box answered so far.
    QStringList texts() const { return m_texts; }

private:
    QTimer m_timer;
    QSet<quintptr> m_answered;
    QStringList m_texts;
};
