/*
 * Plays a seeded stream of random actions on one form and checks the whole window after each.
 * session() wraps the form's event handlers with logging, draws an action and a bar, and passes
 * them to act(), which sends the input, predicts where the thumb must stand, and compares the bar,
 * the logged events and the outputs. Each action starts from the state that the last one left, so
 * the run stops at the first failure.
 */
#include "formdriver.h"
#include "oracle.h"
#include "scrollbarinput.h"

#include <QRandomGenerator>
#include <QTest>
#include <QWheelEvent>

// A long random session on a started window: arrow and track clicks, every
// key, wheel notches, drags and program assignments on all seven bars. After
// each action every output must match the oracle for the bar values that a
// model of the bars predicts, and the action must have raised exactly the
// events it should.
//
// SESSION_SEED and SESSION_ACTIONS replay or lengthen a run.

using namespace formdriver;

namespace {

// The order matters: actionNames is indexed by these values, the eight keys must stay together in
// the order of the keys table in act(), and ActionCount must come last.
enum Action {
    LeftArrow,
    RightArrow,
    TrackLeft,
    TrackRight,
    KeyLeft,
    KeyRight,
    KeyUp,
    KeyDown,
    KeyPageUp,
    KeyPageDown,
    KeyHome,
    KeyEnd,
    WheelUp,
    WheelDown,
    Drag,
    AssignNew,
    AssignSame,
    ActionCount
};

const char *const actionNames[ActionCount] = {
    "left arrow", "right arrow", "track left", "track right", "Left",        "Right",
    "Up",         "Down",        "PageUp",     "PageDown",    "Home",        "End",
    "wheel up",   "wheel down",  "drag",       "assign new",  "assign same",
};

// An unset variable, or one that is not a whole number, gives the fallback.
qulonglong fromEnvironment(const char *name, qulonglong fallback)
{
    bool ok = false;
    const qulonglong value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// A bar's Value for a thumb position counted from the left end.
qint16 valueAt(const ScrollBar &bar, int position)
{
    // Position 3 is Value 3 on a bar from 0 to 255, and Value 252 on one from 255 to 0.
    return qint16(bar.Min() <= bar.Max() ? bar.Min() + position : bar.Min() - position);
}

} // namespace

class tst_RandomSession : public QObject
{
    Q_OBJECT

private slots:
    void session();

private:
    void act(Action action, int index);
    QString expectedEvent(int index, bool scroll, qint16 value) const;

    Form1 *m_form = nullptr;
    // These point into the form that is local to session(), so they are valid only while it runs.
    QList<ScrollBar *> m_bars;
    QStringList m_events;
    bool m_assigning = false;
    QRandomGenerator m_random;
    bool m_cmykEventSeen = false;
};

// The handlers and the predictions both build their text here, so they can be compared as strings.
// The suffix depends on m_assigning at the moment of the call.
QString tst_RandomSession::expectedEvent(int index, bool scroll, qint16 value) const
{
    return QStringLiteral("%1 %2 %3%4")
        .arg(m_bars[index]->objectName(),
             scroll ? QLatin1String("Scroll") : QLatin1String("Change"))
        .arg(value)
        .arg(m_assigning ? QLatin1String(" inside the assignment") : QLatin1String());
}

void tst_RandomSession::session()
{
    const quint32 seed = quint32(fromEnvironment("SESSION_SEED", 20261216));
    const qulonglong actions = fromEnvironment("SESSION_ACTIONS", 20000);
    // Every random choice is drawn from this one generator, so a seed replays the same choices.
    m_random.seed(seed);

    Form1 form;
    m_form = &form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Indices 0 to 2 are the RGB bars and 3 to 6 the CMYK bars; act() relies on this split.
    m_bars = {&form.ScrollRGB(0),  &form.ScrollRGB(1),  &form.ScrollRGB(2), &form.ScrollCMYK(0),
              &form.ScrollCMYK(1), &form.ScrollCMYK(2), &form.ScrollCMYK(3)};

    // Log each event as its handler sees it, then run the window's handler.
    for (int i = 0; i < m_bars.size(); ++i) {
        ScrollBar *bar = m_bars[i];
        // Setting an empty handler hands back the one in place, which the new handler then calls.
        const auto change = bar->setChangeHandler({});
        bar->setChangeHandler([=, this] {
            m_events << expectedEvent(i, false, bar->Value());
            change();
        });
        const auto scroll = bar->setScrollHandler({});
        bar->setScrollHandler([=, this] {
            m_events << expectedEvent(i, true, bar->Value());
            scroll();
        });
    }

    for (qulonglong n = 1; n <= actions; ++n) {
        // Two statements fix the order of the draws. As arguments of one call they could be
        // evaluated in either order, and a seed would not replay alike everywhere.
        const auto action = Action(m_random.bounded(int(ActionCount)));
        const int index = m_random.bounded(int(m_bars.size()));
        act(action, index);
        // A failed QCOMPARE returns only from act(), so the loop has to ask.
        if (QTest::currentTestFailed()) {
            qWarning("Replay with SESSION_SEED=%u: action %llu (%s on %s) went wrong", seed, n,
                     actionNames[action], qPrintable(m_bars[index]->objectName()));
            return;
        }
        if (n % 256 == 0)
            QCoreApplication::processEvents(); // paint now and then
    }
    qInfo("%llu actions from seed %u", actions, seed);
}

void tst_RandomSession::act(Action action, int index)
{
    ScrollBar &bar = *m_bars[index];
    const qint16 before = bar.Value();
    const int position = bar.value();
    const int last = bar.maximum();
    int expected = position; // the thumb's position that the action must leave
    m_events.clear();

    switch (action) {
    case LeftArrow:
    case RightArrow:
        clickPart(bar,
                  action == LeftArrow ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine);
        // At an end the position stays, and the check below then expects no event.
        expected = action == LeftArrow ? std::max(position - 1, 0) : std::min(position + 1, last);
        break;
    case TrackLeft:
    case TrackRight: {
        // Only where that side of the track is wide enough to hit.
        const bool left = action == TrackLeft;
        const QPoint thumb = centreOf(bar, QStyle::SC_ScrollBarSlider);
        const QPoint track
            = centreOf(bar, left ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage);
        // Near an end the track is too short to click without hitting the thumb. The action is
        // dropped before any input, and so the position needs no limit below.
        if (std::abs(track.x() - thumb.x()) < 16)
            return;
        clickPart(bar, left ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage);
        expected = left ? position - 1 : position + 1;
        break;
    }
    case KeyLeft:
    case KeyRight:
    case KeyUp:
    case KeyDown:
    case KeyPageUp:
    case KeyPageDown:
    case KeyHome:
    case KeyEnd: {
        static const Qt::Key keys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                                       Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
        // KeyPageUp is four after KeyLeft and so picks keys[4], Key_PageUp.
        const Qt::Key key = keys[action - KeyLeft];
        QTest::keyClick(&bar, key);
        switch (key) {
        case Qt::Key_Home:
            expected = 0;
            break;
        case Qt::Key_End:
            expected = last;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            expected = std::max(position - 1, 0);
            break;
        default:
            expected = std::min(position + 1, last);
            break;
        }
        break;
    }
    case WheelUp:
    case WheelDown: {
        const QPoint at = bar.rect().center();
        // An angle of 120 is one notch of a usual wheel.
        QWheelEvent wheel(at, bar.mapToGlobal(at), {}, QPoint(0, action == WheelUp ? 120 : -120),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &wheel);
        expected = action == WheelUp ? std::max(position - 1, 0) : std::min(position + 1, last);
        break;
    }
    case Drag: {
        // Where the thumb lands depends on the pixels; each move that
        // changes Value raises Scroll with it, the release one Change.
        QStringList events;
        QPoint at = centreOf(bar, QStyle::SC_ScrollBarSlider);
        QTest::mousePress(&bar, Qt::LeftButton, {}, at);
        // One to five moves, each up to 40 pixels either way from where the last one ended.
        for (int moves = m_random.bounded(1, 6); moves > 0; --moves) {
            const qint16 from = bar.Value();
            at.rx() += m_random.bounded(-40, 41);
            QTest::mouseMove(&bar, at);
            if (bar.Value() != from)
                events << expectedEvent(index, true, bar.Value());
        }
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
        // The release raises Change even when the thumb is back where it started.
        events << expectedEvent(index, false, bar.Value());
        QCOMPARE(m_events, events);
        // Taken from the bar itself, so for a drag the checks below only prove that Value agrees
        // with the position.
        expected = bar.value();
        break;
    }
    case AssignNew:
    case AssignSame: {
        qint16 value = before;
        if (action == AssignNew) {
            // Draws again until the value differs, which needs a bar with at least two positions.
            while (value == before)
                value = valueAt(bar, m_random.bounded(last + 1));
        }
        m_assigning = true;
        bar.setValue(value);
        m_assigning = false;
        // The distance from Min is the position on both kinds of bar: 252 on a bar from 255 is
        // position 3.
        expected = std::abs(value - bar.Min());
        break;
    }
    case ActionCount:
        break;
    }

    QCOMPARE(bar.value(), expected);
    const qint16 after = valueAt(bar, expected);
    QCOMPARE(bar.Value(), after);
    if (action != Drag) {
        // Set again only so that expectedEvent adds the suffix that the handler logged. It must be
        // cleared before the next action.
        m_assigning = action == AssignNew;
        const QStringList events
            = after == before ? QStringList() : QStringList {expectedEvent(index, false, after)};
        m_assigning = false;
        QCOMPARE(m_events, events);
    }
    if (index >= 3 && !m_events.isEmpty())
        m_cmykEventSeen = true;

    const QList<qint16> v = barValues(*m_form);
    // Both panels are compared whichever bar moved, so a change that leaks into the other panel
    // fails too.
    QCOMPARE(rgbOutputs(*m_form), oracle::rgb(v[0], v[1], v[2]));
    QStringList cmyk = oracle::cmyk(v[3], v[4], v[5], v[6]);
    if (!m_cmykEventSeen) // start-up's fixed line stays until the first CMYK event
        cmyk.last() = QStringLiteral("LabelCMYK(4)=100  100  100  0");
    QCOMPARE(cmykOutputs(*m_form), cmyk);
}

QTEST_MAIN(tst_RandomSession)
#include "tst_randomsession.moc"
