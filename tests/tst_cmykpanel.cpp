/*
 * Drives the CMYK bars of a shown form with keys and the mouse, reads the panel's swatches and
 * labels back as text, and compares them with expected text. The worked examples hold literal
 * results and also check the oracle against them. The wider sweeps then rely on that oracle, fed
 * with the values that the bars hold at that moment. The remaining tests cover the line shown
 * before the first CMYK event, the separation of the RGB and CMYK panels, and the agreement of
 * dragging with keys.
 */
#include "formdriver.h"
#include "oracle.h"
#include "scrollbarinput.h"

#include <QTest>

using namespace formdriver;

namespace {

// The expected text follows the bars as they stand, so a bar that failed to move would still agree
// with it. Tests that depend on movement therefore check Value() as well.
QStringList cmykOracle(const Form1 &form)
{
    return oracle::cmyk(form.ScrollCMYK(0).Value(), form.ScrollCMYK(1).Value(),
                        form.ScrollCMYK(2).Value(), form.ScrollCMYK(3).Value());
}

} // namespace

class tst_CmykPanel : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void everyCyanAndBlackPair();
    void magentaAndYellowForEveryValue();
    void firstEventReplacesTheStartUpLine_data();
    void firstEventReplacesTheStartUpLine();
    void panelsAreIndependent_data();
    void panelsAreIndependent();
    void dragAgreesWithKeys_data();
    void dragAgreesWithKeys();
};

// Bar values, not ink amounts: for cyan, magenta and yellow 255 is no ink and 0 is full ink, while
// black runs the other way. With D = black - 50, a mixed channel is the bar less D, kept within 0
// to 255. The value line shows 100 less each channel, then D.
void tst_CmykPanel::workedExamples_data()
{
    QTest::addColumn<QList<qint16>>("bars"); // cyan, magenta, yellow, black
    QTest::addColumn<QString>("mixed");
    QTest::addColumn<QStringList>("percentages");
    QTest::addColumn<QString>("valueLine");

    const auto row = [](const char *name, QList<qint16> bars, const char *mixed,
                        QStringList percentages, const char *line) {
        QTest::newRow(name) << bars << QString::fromLatin1(mixed) << percentages
                            << QString::fromLatin1(line);
    };
    // The value line takes the channel before its upper limit is applied: 255 + 50 = 305 shows as
    // 255 in the swatch but gives 100 - 305 = -205.
    row("no ink", {255, 255, 255, 0}, "(255, 255, 255)", {"0%", "0%", "0%", "0%"},
        "-205  -205  -205  -50");
    // These are the start-up values, yet the line expected is the computed one and not the
    // start-up text, so the row passes only if moveWithKeys() raises an event for a bar that is
    // already in place.
    row("full cyan, magenta and yellow", {0, 0, 0, 0}, "(50, 50, 50)",
        {"100%", "100%", "100%", "0%"}, "50  50  50  -50");
    // The lower limit does reach the value line: 0 - 205 is raised to 0, which gives 100 and not
    // 305.
    row("full ink", {0, 0, 0, 255}, "(0, 0, 0)", {"100%", "100%", "100%", "100%"},
        "100  100  100  205");
    row("black alone", {255, 255, 255, 255}, "(50, 50, 50)", {"0%", "0%", "0%", "100%"},
        "50  50  50  205");
    row("cyan alone", {0, 255, 255, 0}, "(50, 255, 255)", {"100%", "0%", "0%", "0%"},
        "50  -205  -205  -50");
    // D is 0 here, so the bars pass through unchanged. Cyan's ink is 55 / 255 = 21.6%, rounded up
    // to 22%; black's is 50 / 255 = 19.6%, rounded down to 19%.
    row("black at its offset", {200, 150, 100, 50}, "(200, 150, 100)", {"22%", "42%", "61%", "19%"},
        "-100  -50  0  0");
    // D is 50: cyan gives 128 - 50 = 78 and 100 - 78 = 22, yellow gives 200 - 50 = 150 and 100 -
    // 150 = -50.
    row("a mix", {128, 64, 200, 100}, "(78, 14, 150)", {"50%", "75%", "22%", "39%"},
        "22  86  -50  50");
    row("one step from no ink", {254, 254, 254, 1}, "(255, 255, 255)", {"1%", "1%", "1%", "0%"},
        "-203  -203  -203  -49");
    row("one step from full ink", {1, 1, 1, 254}, "(0, 0, 0)", {"100%", "100%", "100%", "99%"},
        "100  100  100  204");
    row("grey from black", {255, 255, 255, 205}, "(100, 100, 100)", {"0%", "0%", "0%", "80%"},
        "0  0  0  155");
    // Each bar is a whole number of fifths of 255 (204 is four, 51 is one), so the percentages are
    // exact and neither rounding direction may shift them.
    row("whole fifths", {204, 153, 102, 51}, "(203, 152, 101)", {"20%", "40%", "60%", "20%"},
        "-103  -52  -1  1");
}

void tst_CmykPanel::workedExamples()
{
    QFETCH(QList<qint16>, bars);
    QFETCH(QString, mixed);
    QFETCH(QStringList, percentages);
    QFETCH(QString, valueLine);

    Form1 form;
    form.show();
    for (qint16 i = 0; i < 4; ++i)
        moveWithKeys(form.ScrollCMYK(i), bars[i]);

    // The order has to match that of cmykOutputs(). The first four swatches show one ink each and
    // ignore the black bar; only CMYKpic(4) mixes all four.
    const QStringList expected = {
        QStringLiteral("CMYKpic(0)=(%1, 255, 255)").arg(bars[0]),
        QStringLiteral("CMYKpic(1)=(255, %1, 255)").arg(bars[1]),
        QStringLiteral("CMYKpic(2)=(255, 255, %1)").arg(bars[2]),
        QStringLiteral("CMYKpic(3)=(0, 0, 0)"),
        QStringLiteral("CMYKpic(4)=") + mixed,
        QStringLiteral("LabelCMYK(0)=") + percentages[0],
        QStringLiteral("LabelCMYK(1)=") + percentages[1],
        QStringLiteral("LabelCMYK(2)=") + percentages[2],
        QStringLiteral("LabelCMYK(3)=") + percentages[3],
        QStringLiteral("LabelCMYK(4)=") + valueLine,
    };
    QCOMPARE(cmykOutputs(form), expected);
    // The oracle that the other tests trust agrees.
    QCOMPARE(cmykOracle(form), expected);
}

// Every black value against every cyan value: the cyan and black
// percentages, the mixed colour and the value line, one arrow key at a time.
void tst_CmykPanel::everyCyanAndBlackPair()
{
    Form1 form;
    form.show();
    // Besides setting two unequal fixed inks, these moves raise the first CMYK events, which
    // replace the start-up value line that the oracle would not match.
    moveWithKeys(form.ScrollCMYK(1), 77);
    moveWithKeys(form.ScrollCMYK(2), 230);
    ScrollBar &cyan = form.ScrollCMYK(0);
    ScrollBar &black = form.ScrollCMYK(3);

    for (int k = 0; k <= 255; ++k) {
        // Back and forth along the cyan bar, so that each step is one key.
        const Qt::Key step = k % 2 == 0 ? Qt::Key_Left : Qt::Key_Right;
        // 256 values need only 255 steps. Left raises cyan from 0 to 255 in even rows and Right
        // lowers it again in odd ones, so each row begins where the last one ended.
        for (int i = 0; i <= 255; ++i) {
            QCOMPARE(cmykOutputs(form), cmykOracle(form));
            if (i < 255)
                QTest::keyClick(&cyan, step);
        }
        // The click after the last row finds black at its end already and changes nothing.
        QTest::keyClick(&black, Qt::Key_Right);
    }
    QCOMPARE(black.Value(), qint16(255));
}

// Home takes the bar to its left end, Value 255, and each Right lowers it by one, so the 256
// comparisons run from 255 down to 0. Magenta is thus back at its start-up value when yellow's
// turn comes.
void tst_CmykPanel::magentaAndYellowForEveryValue()
{
    Form1 form;
    form.show();
    for (qint16 ink : {1, 2}) {
        ScrollBar &bar = form.ScrollCMYK(ink);
        QTest::keyClick(&bar, Qt::Key_Home);
        for (int i = 0; i <= 255; ++i) {
            QCOMPARE(cmykOutputs(form), cmykOracle(form));
            QTest::keyClick(&bar, Qt::Key_Right);
        }
    }
}

void tst_CmykPanel::firstEventReplacesTheStartUpLine_data()
{
    QTest::addColumn<qint16>("bar");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("valueLine");

    // Cyan, magenta and yellow start at full ink: only Left moves them.
    QTest::newRow("cyan") << qint16(0) << Qt::Key_Left << "49  50  50  -50";
    // One step left makes magenta 1: its channel is 1 + 50 = 51, and 100 - 51 = 49.
    QTest::newRow("magenta") << qint16(1) << Qt::Key_Left << "50  49  50  -50";
    QTest::newRow("yellow") << qint16(2) << Qt::Key_Left << "50  50  49  -50";
    // Black at 1 makes D -49, which moves all three channels to 49 and their numbers to 51.
    QTest::newRow("black") << qint16(3) << Qt::Key_Right << "51  51  51  -49";
}

void tst_CmykPanel::firstEventReplacesTheStartUpLine()
{
    QFETCH(qint16, bar);
    QFETCH(Qt::Key, key);
    QFETCH(QString, valueLine);

    Form1 form;
    form.show();
    QCOMPARE(form.LabelCMYK(4).Caption(), QStringLiteral("100  100  100  0"));
    // RGB events leave it alone.
    QTest::keyClick(&form.ScrollRGB(1), Qt::Key_Left);
    QCOMPARE(form.LabelCMYK(4).Caption(), QStringLiteral("100  100  100  0"));

    QTest::keyClick(&form.ScrollCMYK(bar), key);
    QCOMPARE(form.LabelCMYK(4).Caption(), valueLine);
    QCOMPARE(cmykOutputs(form), cmykOracle(form));
}

void tst_CmykPanel::panelsAreIndependent_data()
{
    QTest::addColumn<bool>("rgb");
    QTest::addColumn<qint16>("bar");

    for (qint16 i = 0; i < 3; ++i)
        QTest::addRow("ScrollRGB(%d)", i) << true << i;
    for (qint16 i = 0; i < 4; ++i)
        QTest::addRow("ScrollCMYK(%d)", i) << false << i;
}

// Moves one bar by key, arrow, page click and drag, and requires the other panel's outputs and bar
// values to stay as they were before.
void tst_CmykPanel::panelsAreIndependent()
{
    QFETCH(bool, rgb);
    QFETCH(qint16, bar);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Away from the ends, so that a click on either arrow moves the bar.
    for (const auto &[index, each] : form.ScrollRGB)
        moveWithKeys(*each, 90);
    for (const auto &[index, each] : form.ScrollCMYK)
        moveWithKeys(*each, 90);

    const auto otherPanel = [&] { return rgb ? cmykOutputs(form) : rgbOutputs(form); };
    // Relies on barValues() listing the three RGB bars first and the four CMYK bars after them.
    const auto otherBars = [&] { return barValues(form).mid(rgb ? 3 : 0, rgb ? 4 : 3); };
    const QStringList outputsBefore = otherPanel();
    const QList<qint16> barsBefore = otherBars();

    ScrollBar &moved = rgb ? form.ScrollRGB(bar) : form.ScrollCMYK(bar);
    const qint16 start = moved.Value();
    QTest::keyClick(&moved, Qt::Key_Right);
    clickPart(moved, QStyle::SC_ScrollBarAddLine);
    clickPart(moved, QStyle::SC_ScrollBarSubPage);
    dragThumb(moved, {10, 10});
    // Without a net movement the comparisons below would pass without having tested anything.
    QVERIFY(moved.Value() != start);

    QCOMPARE(otherPanel(), outputsBefore);
    QCOMPARE(otherBars(), barsBefore);
}

void tst_CmykPanel::dragAgreesWithKeys_data()
{
    QTest::addColumn<qint16>("bar");

    for (qint16 i = 0; i < 4; ++i)
        QTest::addRow("ScrollCMYK(%d)", i) << i;
}

// Scroll during the drag and Change at its end show the same as a key would
// for the same bar values.
void tst_CmykPanel::dragAgreesWithKeys()
{
    QFETCH(qint16, bar);

    Form1 dragged;
    dragged.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dragged));
    ScrollBar &thumb = dragged.ScrollCMYK(bar);
    QTest::keyClick(&thumb, Qt::Key_Home);
    // 3 - bar pairs cyan with black and magenta with yellow, so it never picks the dragged bar.
    // The partner at 120 keeps the mix away from its start-up state.
    moveWithKeys(dragged.ScrollCMYK(3 - bar), 120);

    // The drag is written out instead of calling dragThumb() because the outputs are compared
    // after each move, while the button is still down. Home has put the thumb at the left end,
    // which leaves room for six moves of 9 pixels to the right.
    QPoint at = centreOf(thumb, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(&thumb, Qt::LeftButton, {}, at);
    for (int move = 0; move < 6; ++move) {
        const qint16 before = thumb.Value();
        at.rx() += 9;
        QTest::mouseMove(&thumb, at);
        // Makes sure that each move reached a new value, so the comparison after it is not a
        // repeat of the last one.
        QVERIFY(thumb.Value() != before);
        QCOMPARE(cmykOutputs(dragged), cmykOracle(dragged));
    }
    QTest::mouseRelease(&thumb, Qt::LeftButton, {}, at);
    QCOMPARE(cmykOutputs(dragged), cmykOracle(dragged));

    // A second form reaches the same four values by keys alone, so the two input paths are
    // compared directly and not only through the oracle.
    Form1 keyed;
    keyed.show();
    for (qint16 i = 0; i < 4; ++i)
        moveWithKeys(keyed.ScrollCMYK(i), dragged.ScrollCMYK(i).Value());
    QCOMPARE(cmykOutputs(keyed), cmykOutputs(dragged));
}

QTEST_MAIN(tst_CmykPanel)
#include "tst_cmykpanel.moc"
