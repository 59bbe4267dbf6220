/*
 * Checks how a ScrollBar turns mouse, keyboard, wheel, code and assistive technology input into a
 * new Value, and which handler it calls on the way. Nearly every test builds a LoggedBar, acts on
 * its bar, then compares both the Value and the whole log, so a missing, doubled or misplaced
 * event fails as surely as a wrong number. Bars are built from the Value at their left end, the
 * one at their right end and the starting Value; a left end above the right one makes a falling
 * bar. Tests that send mouse, key or wheel input show the bar first.
 */
#include "accessiblefactories.h"
#include "controlerror.h"
#include "scrollbar.h"
#include "scrollbarinput.h"

#include <QAccessible>
#include <QTest>
#include <QWheelEvent>

// A bar in a window of its own, sized like the window's red bar, that logs
// each event with the Value that its handler sees.
class LoggedBar
{
public:
    // The starting Value goes in before the handlers are set, so building a bar logs nothing. The
    // handlers capture this and are set in the body, when both bar and log exist.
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
        // Runs the event loop until the window system exposes the window, and gives false if the
        // wait times out.
        return QTest::qWaitForWindowExposed(&bar);
    }

    ScrollBar bar;
    QStringList log;
};

namespace {

// What a bar logs for a move from one Value to another that raises Change:
// one entry, or none when the Value stays.
QStringList changeFrom(qint16 from, qint16 to)
{
    // changeFrom(0, 1) is one entry, "Change 1"; changeFrom(7, 7) is an empty list. Compared with
    // a whole log, it also rules out any Scroll entry.
    return from == to ? QStringList() : QStringList {QStringLiteral("Change %1").arg(to)};
}

} // namespace

// Qt Test calls a slot whose name ends in _data first, then runs the slot of the same name without
// that ending once for each row it added.
class tst_ScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mouse_data();
    void mouse();
    void keys_data();
    void keys();
    void wheel_data();
    void wheel();
    void drag();
    void pressOnThumbWithoutMoving();
    void assignment_data();
    void assignment();
    void assignmentRunsChangeBeforeReturning();
    void assignmentWhileThumbIsHeld();
    void assignmentOutsideRangeFails_data();
    void assignmentOutsideRangeFails();
    void valueSetByScreenReader_data();
    void valueSetByScreenReader();
};

// The program installs its accessible interfaces before it builds its
// window; so does this test, whose bars stand alone.
void tst_ScrollBar::initTestCase()
{
    installAccessibleFactories();
}

void tst_ScrollBar::mouse_data()
{
    // Columns are matched by exact type in newRow's << and in QFETCH, hence the qint16 casts
    // around plain numbers in the rows.
    QTest::addColumn<qint16>("min");
    QTest::addColumn<qint16>("max");
    QTest::addColumn<qint16>("start");
    QTest::addColumn<QStyle::SubControl>("part");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<qint16>("expected");

    // The names follow the screen, not the numbers: SubLine is the left arrow and AddLine the
    // right one, whichever way the Values run.
    const auto left = QStyle::SC_ScrollBarSubLine, right = QStyle::SC_ScrollBarAddLine;
    const auto leftTrack = QStyle::SC_ScrollBarSubPage, rightTrack = QStyle::SC_ScrollBarAddPage;
    const auto button = Qt::LeftButton;
    QTest::newRow("right arrow raises a rising bar")
        << qint16(0) << qint16(255) << qint16(0) << right << button << qint16(1);
    QTest::newRow("left arrow lowers a rising bar")
        << qint16(0) << qint16(255) << qint16(255) << left << button << qint16(254);
    // Where expected equals start, the test demands an empty log as well as an unchanged Value.
    QTest::newRow("left arrow at the left end does nothing")
        << qint16(0) << qint16(255) << qint16(0) << left << button << qint16(0);
    QTest::newRow("right arrow lowers a falling bar")
        << qint16(255) << qint16(0) << qint16(255) << right << button << qint16(254);
    QTest::newRow("left arrow raises a falling bar")
        << qint16(255) << qint16(0) << qint16(0) << left << button << qint16(1);
    QTest::newRow("left arrow at 255 on a falling bar does nothing")
        << qint16(255) << qint16(0) << qint16(255) << left << button << qint16(255);
    QTest::newRow("right arrow at the right end does nothing")
        << qint16(255) << qint16(0) << qint16(0) << right << button << qint16(0);
    // A bar at its min has its thumb at the left end, so there is track to click on the right. The
    // next row needs the opposite: a falling bar at 0 has its thumb at the right end.
    QTest::newRow("track right of the thumb moves one")
        << qint16(0) << qint16(255) << qint16(0) << rightTrack << button << qint16(1);
    QTest::newRow("track left of the thumb moves one")
        << qint16(255) << qint16(0) << qint16(0) << leftTrack << button << qint16(1);
    // In some Qt styles a middle click takes the thumb straight to the pointer; here the Value
    // must stay at 0.
    QTest::newRow("middle click in the track does nothing")
        << qint16(0) << qint16(255) << qint16(0) << rightTrack << Qt::MiddleButton << qint16(0);
    QTest::newRow("right click in the track does nothing")
        << qint16(0) << qint16(255) << qint16(0) << rightTrack << Qt::RightButton << qint16(0);
}

void tst_ScrollBar::mouse()
{
    QFETCH(qint16, min);
    QFETCH(qint16, max);
    QFETCH(qint16, start);
    QFETCH(QStyle::SubControl, part);
    QFETCH(Qt::MouseButton, button);
    QFETCH(qint16, expected);

    LoggedBar logged(min, max, start);
    QVERIFY(logged.show());
    clickPart(logged.bar, part, button);

    QCOMPARE(logged.bar.Value(), expected);
    QCOMPARE(logged.log, changeFrom(start, expected));
}

void tst_ScrollBar::keys_data()
{
    QTest::addColumn<qint16>("min");
    QTest::addColumn<qint16>("max");
    QTest::addColumn<qint16>("start");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<qint16>("expected");

    for (auto [min, max, kind] : {std::tuple(0, 255, "rising"), std::tuple(255, 0, "falling")}) {
        // Lies inside the range on both bars, so a step either way has room.
        const qint16 mid = 100;
        // Keys move the thumb towards the end they point at: on a falling
        // bar that lowers Value.
        const int toRight = min < max ? 1 : -1;
        // min, max and the expected Value are ints here, as mid + toRight is, and are cast to the
        // columns' qint16. Right from 100 gives 101 on the rising bar and 99 on the falling one.
        const auto row = [&](const char *name, Qt::Key key, qint16 start, int expected) {
            QTest::addRow("%s %s", kind, name)
                << qint16(min) << qint16(max) << start << key << qint16(expected);
        };
        row("Right", Qt::Key_Right, mid, mid + toRight);
        row("Down", Qt::Key_Down, mid, mid + toRight);
        row("Left", Qt::Key_Left, mid, mid - toRight);
        row("Up", Qt::Key_Up, mid, mid - toRight);
        // The page keys move by one, just as the arrow keys do.
        row("PageDown", Qt::Key_PageDown, mid, mid + toRight);
        row("PageUp", Qt::Key_PageUp, mid, mid - toRight);
        // Home means the left end, not the lowest Value: 0 on the rising bar, 255 on the falling
        // one.
        row("Home", Qt::Key_Home, mid, min);
        row("End", Qt::Key_End, mid, max);
        row("End at the right end", Qt::Key_End, qint16(max), max);
        row("Left at the left end", Qt::Key_Left, qint16(min), min);
        row("Space", Qt::Key_Space, mid, mid);
    }
}

void tst_ScrollBar::keys()
{
    QFETCH(qint16, min);
    QFETCH(qint16, max);
    QFETCH(qint16, start);
    QFETCH(Qt::Key, key);
    QFETCH(qint16, expected);

    LoggedBar logged(min, max, start);
    QVERIFY(logged.show());
    // Sends a press and a release; the pair may log no more than one Change.
    QTest::keyClick(&logged.bar, key);

    QCOMPARE(logged.bar.Value(), expected);
    QCOMPARE(logged.log, changeFrom(start, expected));
}

void tst_ScrollBar::wheel_data()
{
    QTest::addColumn<QList<QPoint>>("angles");
    QTest::addColumn<QStringList>("log");

    // On a falling bar (255 to 0, at 100), a step right loses one.
    const QPoint up(0, 120), down(0, -120), left(120, 0), right(-120, 0);
    // Down steps right and up steps left, so the Value goes 100, 99, 100, 101. An angle of 120 is
    // one notch.
    QTest::newRow("notches down, up, up")
        << QList<QPoint> {down, up, up} << QStringList {"Change 99", "Change 100", "Change 101"};
    QTest::newRow("notches right, left, left")
        << QList<QPoint> {right, left, left}
        << QStringList {"Change 99", "Change 100", "Change 101"};
    QTest::newRow("half a notch up moves nothing") << QList<QPoint> {up / 2} << QStringList();
    // The bar has to carry the first 60 over to the next event, where 60 + 60 completes a notch.
    QTest::newRow("two halves up make a notch")
        << QList<QPoint> {up / 2, up / 2} << QStringList {"Change 101"};
    QTest::newRow("touchpad swipe left in eighths")
        << QList<QPoint>(8, left / 8) << QStringList {"Change 101"};
    // Four times -30 makes one step right, to 99; the +30 after it is a quarter notch and moves
    // nothing. The parentheses make << append to the list; without them the last point would go to
    // the row as a column of its own.
    QTest::newRow("touchpad swipe right in quarters and back")
        << (QList<QPoint>(4, right / 4) << left / 4) << QStringList {"Change 99"};
}

void tst_ScrollBar::wheel()
{
    QFETCH(QList<QPoint>, angles);
    QFETCH(QStringList, log);

    LoggedBar logged(255, 0, 100);
    QVERIFY(logged.show());
    const QPoint at = logged.bar.rect().center();
    for (const QPoint angle : angles) {
        // The pixel delta is left empty, so the angle is all the bar has to go by.
        QWheelEvent event(at, logged.bar.mapToGlobal(at), {}, angle, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&logged.bar, &event);
    }
    QCOMPARE(logged.log, log);
}

void tst_ScrollBar::drag()
{
    LoggedBar logged(0, 255, 0);
    QVERIFY(logged.show());
    dragThumb(logged.bar, {5, 5, 5});

    QVERIFY(logged.bar.Value() > 0);
    // Three moves give three Scrolls, then one Change for the whole drag. QCOMPARE leaves the test
    // on failure, so the indexes below stay within the log.
    QCOMPARE(logged.log.size(), 4);
    QVERIFY(logged.log[0].startsWith(QLatin1String("Scroll ")));
    QVERIFY(logged.log[1].startsWith(QLatin1String("Scroll ")));
    QVERIFY(logged.log[2].startsWith(QLatin1String("Scroll ")));
    QCOMPARE(logged.log[3], QStringLiteral("Change %1").arg(logged.bar.Value()));
    // Each move must already show in the Value that its Scroll handler reads.
    QVERIFY(logged.log[0] != logged.log[1] && logged.log[1] != logged.log[2]);
}

void tst_ScrollBar::pressOnThumbWithoutMoving()
{
    LoggedBar logged(0, 255, 7);
    QVERIFY(logged.show());
    dragThumb(logged.bar, {});
    // Letting go of the thumb raises Change even though the Value is still 7, unlike a key or an
    // assignment that changes nothing; changeFrom(7, 7) would be wrong here.
    QCOMPARE(logged.log, QStringList {"Change 7"});
}

void tst_ScrollBar::assignment_data()
{
    QTest::addColumn<qint16>("min");
    QTest::addColumn<qint16>("max");
    QTest::addColumn<qint16>("start");
    QTest::addColumn<qint16>("assigned");

    QTest::newRow("rising bar, new value") << qint16(0) << qint16(255) << qint16(0) << qint16(255);
    QTest::newRow("falling bar, new value") << qint16(255) << qint16(0) << qint16(254) << qint16(0);
    QTest::newRow("same value raises nothing")
        << qint16(255) << qint16(0) << qint16(254) << qint16(254);
}

void tst_ScrollBar::assignment()
{
    QFETCH(qint16, min);
    QFETCH(qint16, max);
    QFETCH(qint16, start);
    QFETCH(qint16, assigned);

    LoggedBar logged(min, max, start);
    QVERIFY(logged.show());
    logged.bar.setValue(assigned);

    QCOMPARE(logged.bar.Value(), assigned);
    // An assignment from code raises Change, not Scroll, and only for a new Value.
    QCOMPARE(logged.log, changeFrom(start, assigned));
}

void tst_ScrollBar::assignmentRunsChangeBeforeReturning()
{
    ScrollBar bar(0, 255, 0);
    bool inside = false;
    bool ranInside = false;
    // Copies the flag at the moment the handler runs. A handler called after setValue returned, or
    // not at all, would leave ranInside false.
    bar.setChangeHandler([&] { ranInside = inside; });
    inside = true;
    bar.setValue(200);
    inside = false;
    QVERIFY(ranInside);
}

void tst_ScrollBar::assignmentWhileThumbIsHeld()
{
    LoggedBar logged(0, 255, 0);
    QVERIFY(logged.show());
    QTest::mousePress(&logged.bar, Qt::LeftButton, {},
                      centreOf(logged.bar, QStyle::SC_ScrollBarSlider));
    // Makes sure the press, which has no release, really took hold of the thumb; otherwise the
    // test would repeat the plain assignment.
    QVERIFY(logged.bar.isSliderDown());
    logged.bar.setValue(9);
    QCOMPARE(logged.log, QStringList {"Change 9"});
}

void tst_ScrollBar::assignmentOutsideRangeFails_data()
{
    QTest::addColumn<qint16>("min");
    QTest::addColumn<qint16>("max");
    QTest::addColumn<qint16>("assigned");

    // 256 and -1 are the nearest numbers outside 0 to 255, tried on both bars because the lower
    // limit is min on one and max on the other.
    QTest::newRow("above a rising bar") << qint16(0) << qint16(255) << qint16(256);
    QTest::newRow("below a rising bar") << qint16(0) << qint16(255) << qint16(-1);
    QTest::newRow("above a falling bar") << qint16(255) << qint16(0) << qint16(256);
    QTest::newRow("below a falling bar") << qint16(255) << qint16(0) << qint16(-1);
}

void tst_ScrollBar::assignmentOutsideRangeFails()
{
    QFETCH(qint16, min);
    QFETCH(qint16, max);
    QFETCH(qint16, assigned);

    LoggedBar logged(min, max, 100);
    QVERIFY(logged.show());
    // A refused assignment has to throw before it changes anything: the Value stays 100 and no
    // handler runs.
    QVERIFY_THROWS_EXCEPTION(ControlError, logged.bar.setValue(assigned));
    QCOMPARE(logged.bar.Value(), qint16(100));
    QVERIFY(logged.log.isEmpty());
}

void tst_ScrollBar::valueSetByScreenReader_data()
{
    QTest::addColumn<qint16>("min");
    QTest::addColumn<qint16>("max");
    QTest::addColumn<double>("wanted");
    QTest::addColumn<qint16>("expected");

    // clang-format off
    QTest::newRow("rising bar") << qint16(0) << qint16(255) << 128.0 << qint16(128);
    QTest::newRow("falling bar") << qint16(255) << qint16(0) << 128.0 << qint16(128);
    // Rounding gives 128, where cutting off the fraction would give 127.
    QTest::newRow("rounded to a whole value") << qint16(255) << qint16(0) << 127.6 << qint16(128);
    // Here a number out of range ends at the nearest limit, 255, whereas setValue throws for one.
    QTest::newRow("beyond the left end of a falling bar") << qint16(255) << qint16(0) << 300.0 << qint16(255);
    // -1e9 does not fit a qint16, so it must be brought into the range before it is narrowed.
    QTest::newRow("beyond the left end of a rising bar") << qint16(0) << qint16(255) << -1e9 << qint16(0);
    QTest::newRow("the value it holds raises nothing") << qint16(255) << qint16(0) << 100.0 << qint16(100);
    // clang-format on
}

// Like a key, a value set through assistive technology raises Change, and
// never Scroll.
void tst_ScrollBar::valueSetByScreenReader()
{
    QFETCH(qint16, min);
    QFETCH(qint16, max);
    QFETCH(double, wanted);
    QFETCH(qint16, expected);

    LoggedBar logged(min, max, 100);
    // Qt's accessibility cache owns the interface, so the test does not delete it.
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(&logged.bar);
    QVERIFY(interface && interface->valueInterface());

    interface->valueInterface()->setCurrentValue(wanted);
    QCOMPARE(logged.bar.Value(), expected);
    // Reads the result back through the interface too, so what assistive technology is told agrees
    // with Value().
    QCOMPARE(interface->valueInterface()->currentValue().toInt(), int(expected));
    QCOMPARE(logged.log, changeFrom(100, expected));
}

// Creates the QApplication that widgets need, then runs the slots. The .moc include follows
// because a Q_OBJECT class defined in a .cpp needs its generated code in the same file.
QTEST_MAIN(tst_ScrollBar)
#include "tst_scrollbar.moc"
