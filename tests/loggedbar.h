#pragma once

#include "scrollbar.h"

#include <QStringList>
#include <QTest>

// A bar in a window of its own, sized like the window's red bar, that logs
// each event with the Value that its handler sees.
class LoggedBar
{
public:
    LoggedBar(qint16 min, qint16 max, qint16 value) : bar(min, max, value)
    {
        bar.setChangeHandler([this] { log << QStringLiteral("Change %1").arg(bar.Value()); });
        bar.setScrollHandler([this] { log << QStringLiteral("Scroll %1").arg(bar.Value()); });
        bar.setGeometry(100, 100, 163, 21);
    }

    // Whether the bar came on the screen, for a test to verify before it
    // sends the bar any input.
    [[nodiscard]] bool show()
    {
        bar.show();
        return QTest::qWaitForWindowExposed(&bar);
    }

    // The log of a move from one Value to another that raises Change: one
    // entry, or none when the Value stays.
    static QStringList changeFrom(qint16 from, qint16 to)
    {
        return from == to ? QStringList() : QStringList {QStringLiteral("Change %1").arg(to)};
    }

    ScrollBar bar;
    QStringList log;
};
