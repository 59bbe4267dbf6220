#include "expectedwindow.h"
#include "form1.h"
#include "programonxvfb.h"
#include "scrollbar.h"
#include "scrollbarinput.h"

#include <QTest>

// What the nine swatches show after start-up and after a user's clicks, keys
// and drags on the bars, sent to the program as real X input; and, after
// keys, that the whole window shows what it paints afresh for that input.
//
// Clicks and keys move a bar by one, so the Values to expect follow from the
// start-up state. Where a thumb lands after a drag depends on the style's
// geometry, so a bar of the program's own kind with the same size, style and
// Value, offscreen in this process, takes the same drag and says where. The
// same twin says where a bar's arrows, track and thumb are. A window of the
// program's own kind, offscreen in this process and given the same keys, is
// drawn whole for a picture of what the window must show: the moved thumb
// and every new caption.
class tst_SwatchColours : public QObject
{
    Q_OBJECT

private slots:
    void startUp();
    void clicks_data();
    void clicks();
    void keys_data();
    void keys();
    void drag_data();
    void drag();
};

namespace {

constexpr int paintTimeoutMs = 10000;

class TwinBar
{
public:
    explicit TwinBar(int bar)
        : m_place(bars[size_t(bar)]),
          m_bar(qint16(m_place.min), qint16(m_place.max), qint16(startUpValues[size_t(bar)]))
    {
        m_bar.resize(m_place.rect.size());
        m_bar.show();
    }

    ScrollBar &bar() { return m_bar; }

    // Where a point of the bar lies in the program's window.
    QPoint inWindow(const QPoint &point) const { return m_place.rect.topLeft() + point; }
    QPoint inWindow(QStyle::SubControl part) const { return inWindow(centreOf(m_bar, part)); }

private:
    BarPlace m_place;
    ScrollBar m_bar;
};

// The controls whose pixels differ between two pictures of the client area,
// or the window's own where only the space between them does.
QStringList differingControls(const QImage &shown, const QImage &drawn)
{
    QStringList names;
    const auto compare = [&](const char *name, const QRect &rect) {
        if (shown.copy(rect) != drawn.copy(rect))
            names << QLatin1String(name);
    };
    for (const BarPlace &bar : bars)
        compare(bar.name, bar.rect);
    for (const NamedRect &swatch : swatches)
        compare(swatch.name, swatch.rect);
    for (const NamedRect &label : labels)
        compare(label.name, label.rect);
    if (names.isEmpty() && shown != drawn)
        names << QStringLiteral("Form1");
    return names;
}

} // namespace

#define START_SESSION(session)                                                                     \
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER));                                        \
    QVERIFY(session.isShown());                                                                    \
    QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session.grab()), expectedSwatches(startUpValues),      \
                              paintTimeoutMs)

void tst_SwatchColours::startUp()
{
    START_SESSION(session);
}

void tst_SwatchColours::clicks_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<QStyle::SubControl>("part");
    QTest::addColumn<int>("value");

    const auto leftArrow = QStyle::SC_ScrollBarSubLine, rightArrow = QStyle::SC_ScrollBarAddLine;
    const auto leftTrack = QStyle::SC_ScrollBarSubPage, rightTrack = QStyle::SC_ScrollBarAddPage;
    QTest::newRow("red left arrow") << 0 << leftArrow << 254;
    QTest::newRow("green track left of the thumb") << 1 << leftTrack << 254;
    QTest::newRow("blue left arrow") << 2 << leftArrow << 254;
    QTest::newRow("cyan left arrow takes ink away") << 3 << leftArrow << 1;
    QTest::newRow("magenta track left of the thumb") << 4 << leftTrack << 1;
    QTest::newRow("yellow left arrow") << 5 << leftArrow << 1;
    QTest::newRow("black right arrow") << 6 << rightArrow << 1;
    QTest::newRow("black track right of the thumb") << 6 << rightTrack << 1;
}

void tst_SwatchColours::clicks()
{
    QFETCH(int, bar);
    QFETCH(QStyle::SubControl, part);
    QFETCH(int, value);

    TwinBar twin(bar);
    START_SESSION(session);
    QVERIFY(session.click(twin.inWindow(part)));
    QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session.grab()),
                              expectedSwatches(startUpWith(bar, value)), paintTimeoutMs);
}

void tst_SwatchColours::keys_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("value");

    QTest::newRow("red Left Left") << 0 << QStringList {"Left", "Left"} << 253;
    QTest::newRow("green Up") << 1 << QStringList {"Up"} << 254;
    QTest::newRow("blue Left Left Right") << 2 << QStringList {"Left", "Left", "Right"} << 254;
    QTest::newRow("cyan Left") << 3 << QStringList {"Left"} << 1;
    QTest::newRow("magenta Left Left") << 4 << QStringList {"Left", "Left"} << 2;
    QTest::newRow("yellow Up") << 5 << QStringList {"Up"} << 1;
    QTest::newRow("black Right Right Right") << 6 << QStringList {"Right", "Right", "Right"} << 3;
    QTest::newRow("black Down") << 6 << QStringList {"Down"} << 1;
    QTest::newRow("red Home") << 0 << QStringList {"Home"} << 0;
    QTest::newRow("cyan Home") << 3 << QStringList {"Home"} << 255;
    QTest::newRow("magenta End, where it is") << 4 << QStringList {"End"} << 0;
}

void tst_SwatchColours::keys()
{
    QFETCH(int, bar);
    QFETCH(QStringList, keys);
    QFETCH(int, value);

    TwinBar twin(bar);
    START_SESSION(session);
    // A click on the thumb gives the bar the focus and leaves its Value.
    QVERIFY(session.click(twin.inWindow(QStyle::SC_ScrollBarSlider), keys));
    QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session.grab()),
                              expectedSwatches(startUpWith(bar, value)), paintTimeoutMs);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ScrollBar &moved = bar < 3 ? form.ScrollRGB(qint16(bar)) : form.ScrollCMYK(qint16(bar - 3));
    QTest::mouseClick(&moved, Qt::LeftButton, {}, centreOf(moved, QStyle::SC_ScrollBarSlider));
    for (const QString &key : keys)
        QTest::keyClick(&moved, QKeySequence::fromString(key)[0].key());
    QCOMPARE(moved.Value(), value);
    const QImage drawn = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList differing;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (differing = differingControls(session.grab().convertToFormat(QImage::Format_RGB32), drawn))
            .isEmpty(),
        qPrintable(QLatin1String("drawn otherwise: ") + differing.join(QLatin1Char(' '))),
        paintTimeoutMs);
}

void tst_SwatchColours::drag_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("firstMove");
    QTest::addColumn<int>("secondMove");

    QTest::newRow("red thumb left") << 0 << -20 << -25;
    QTest::newRow("green thumb past the left end") << 1 << -60 << -200;
    QTest::newRow("cyan thumb left") << 3 << -15 << -30;
    QTest::newRow("yellow thumb left and back") << 5 << -50 << 20;
    QTest::newRow("black thumb right") << 6 << 30 << 40;
}

// The swatches follow the thumb while it is held, and keep the last place.
void tst_SwatchColours::drag()
{
    QFETCH(int, bar);
    QFETCH(int, firstMove);
    QFETCH(int, secondMove);

    TwinBar twin(bar);
    const QPoint thumb = centreOf(twin.bar(), QStyle::SC_ScrollBarSlider);
    const QPoint first = thumb + QPoint(firstMove, 0), second = first + QPoint(secondMove, 0);
    QTest::mousePress(&twin.bar(), Qt::LeftButton, {}, thumb);
    QTest::mouseMove(&twin.bar(), first);
    const int held = twin.bar().Value();
    QTest::mouseMove(&twin.bar(), second);
    QTest::mouseRelease(&twin.bar(), Qt::LeftButton, {}, second);
    const int released = twin.bar().Value();
    QVERIFY(held != startUpValues[size_t(bar)]);
    QVERIFY(released != held);

    START_SESSION(session);
    QVERIFY(session.xdotool(ProgramOnXvfb::pointerTo(twin.inWindow(thumb))
                            << QStringLiteral("mousedown") << QStringLiteral("1")
                            << ProgramOnXvfb::pointerTo(twin.inWindow(first))));
    QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session.grab()),
                              expectedSwatches(startUpWith(bar, held)), paintTimeoutMs);
    QVERIFY(session.xdotool(ProgramOnXvfb::pointerTo(twin.inWindow(second))
                            << QStringLiteral("mouseup") << QStringLiteral("1")));
    QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session.grab()),
                              expectedSwatches(startUpWith(bar, released)), paintTimeoutMs);
}

QTEST_MAIN(tst_SwatchColours)
#include "tst_swatchcolours.moc"
