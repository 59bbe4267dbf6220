/*
 * Checks the window in three stages: as its constructor leaves it, after show() has run Form_Load,
 * and after keys and clicks. The tables name their rows after controls, such as ScrollCMYK(2), and
 * control() turns that row name back into the widget to check. Each test builds its own Form1, so
 * no state passes from one to the next, and when show() is called decides which stage is seen.
 * Start-up is checked twice over, by the order of the events and by the state they leave. The RGB
 * panel is first compared with written-out texts, which also vouch for the oracle that the full
 * sweep relies on.
 */
#include "expectedwindow.h"
#include "formdriver.h"
#include "oracle.h"
#include "outputlog.h"

#include "colour-explorer.xpm"

#include <QFontDatabase>
#include <QTest>

using namespace formdriver;

namespace {

// Finds an element through the form's own control arrays, so an index that an array lacks throws
// ControlError from here; missingElementsFail() depends on that. A name that matches none of the
// five comparisons is looked up in LabelCMYK, so a new array needs its own branch above the last
// line.
QWidget &control(const Form1 &form, const QString &array, qint16 index)
{
    if (array == QLatin1String("ScrollRGB"))
        return form.ScrollRGB(index);
    if (array == QLatin1String("RGBpic"))
        return form.RGBpic(index);
    if (array == QLatin1String("LabelRGB"))
        return form.LabelRGB(index);
    if (array == QLatin1String("ScrollCMYK"))
        return form.ScrollCMYK(index);
    if (array == QLatin1String("CMYKpic"))
        return form.CMYKpic(index);
    return form.LabelCMYK(index);
}

// Takes a name apart at its bracket: for LabelRGB(18) the bracket is at 8, the first 8 characters
// name the array, and "18)" less its last character gives index 18. The name must have this form,
// because text that is no number would turn into index 0.
QWidget &control(const Form1 &form, const QString &name)
{
    const qsizetype open = name.indexOf(QLatin1Char('('));
    return control(form, name.left(open), qint16(name.mid(open + 1).chopped(1).toInt()));
}

} // namespace

// Qt Test calls the slots in the order declared here, and runs a test once for each row that the
// slot of the same name ending in _data has added.
class tst_Form1 : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void controlsDoNotOverlap();
    void barsAsCreated_data();
    void barsAsCreated();
    void swatchesAsCreated_data();
    void swatchesAsCreated();
    void labelsAsCreated_data();
    void labelsAsCreated();
    void missingElementsFail_data();
    void missingElementsFail();
    void window();
    void fullScreenLetBeStaysThroughLaterChanges();
    void startUpRaisesSixChanges();
    void startUpRunsTheNestedChanges();
    void stateAfterStartUp();
    void rgbPanel_data();
    void rgbPanel();
    void rgbTextForEveryValue();
    void clicksOnSwatchesAndLabelsDoNothing();
};

// The row names do double duty: they label a failure and are the key by which geometry() finds the
// control, so they must be spelt exactly like a control array element.
void tst_Form1::geometry_data()
{
    QTest::addColumn<QRect>("rect");

    for (const BarPlace &bar : bars)
        QTest::newRow(bar.name) << bar.rect;
    for (const NamedRect &swatch : swatches)
        QTest::newRow(swatch.name) << swatch.rect;
    for (const NamedRect &label : labels)
        QTest::newRow(label.name) << label.rect;
}

// The form is not shown, so these are the places given at construction, relative to the form's
// client area.
void tst_Form1::geometry()
{
    QFETCH(QRect, rect);
    Form1 form;
    QCOMPARE(control(form, QString::fromLatin1(QTest::currentDataTag())).geometry(), rect);
}

// A control outside the client area would be cut off, and one that overlaps another could hide it
// or take its clicks. Rectangles that merely touch pass, as QRect::intersects() needs a shared
// pixel.
void tst_Form1::controlsDoNotOverlap()
{
    Form1 form;
    // Direct children only, so that a widget inside a control is not taken for one that overlaps
    // it.
    const QList<QWidget *> controls = form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // 7 bars, 9 swatches and 19 labels. The count also keeps the loops below from passing on an
    // empty list.
    QCOMPARE(controls.size(), 35);
    for (QWidget *a : controls) {
        QVERIFY2(form.rect().contains(a->geometry()), qPrintable(a->objectName()));
        for (QWidget *b : controls) {
            if (a != b)
                QVERIFY2(
                    !a->geometry().intersects(b->geometry()),
                    qPrintable(a->objectName() + QLatin1String(" overlaps ") + b->objectName()));
        }
    }
}

// The cyan, magenta and yellow bars have Min above Max, so their Value falls as the thumb moves
// right: 254 is one step from the left end. None of the six bars that Load sets starts at the
// value it is given there (255 for RGB, 0 for ink), which is why each assignment raises a Change.
void tst_Form1::barsAsCreated_data()
{
    QTest::addColumn<qint16>("min");
    QTest::addColumn<qint16>("max");
    QTest::addColumn<qint16>("value");

    QTest::newRow("ScrollRGB(0)") << qint16(0) << qint16(255) << qint16(0);
    QTest::newRow("ScrollRGB(1)") << qint16(0) << qint16(255) << qint16(0);
    QTest::newRow("ScrollRGB(2)") << qint16(0) << qint16(255) << qint16(0);
    QTest::newRow("ScrollCMYK(0)") << qint16(255) << qint16(0) << qint16(254);
    QTest::newRow("ScrollCMYK(1)") << qint16(255) << qint16(0) << qint16(254);
    QTest::newRow("ScrollCMYK(2)") << qint16(255) << qint16(0) << qint16(254);
    QTest::newRow("ScrollCMYK(3)") << qint16(0) << qint16(255) << qint16(0);
}

void tst_Form1::barsAsCreated()
{
    QFETCH(qint16, min);
    QFETCH(qint16, max);
    QFETCH(qint16, value);

    Form1 form; // not shown, so Load has not run
    // The cast gives null if the control of that name is of another class; the check after it
    // stops the test before the pointer is used.
    auto *bar
        = qobject_cast<ScrollBar *>(&control(form, QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(bar);
    QCOMPARE(bar->Min(), min);
    QCOMPARE(bar->Max(), max);
    QCOMPARE(bar->Value(), value);
    QCOMPARE(bar->singleStep(), 1);
    // A page is one step as well, so a click beside the thumb moves the bar no further than an
    // arrow key does.
    QCOMPARE(bar->pageStep(), 1);
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    // Focus by Tab and by click, which the arrow keys need to reach the bar.
    QCOMPARE(bar->focusPolicy(), Qt::StrongFocus);
}

// These colours last only until the window is first shown. RGBpic(3), for instance, is created
// blue and is white after Load, and CMYKpic(0) goes from (0, 192, 192) to (0, 255, 255).
void tst_Form1::swatchesAsCreated_data()
{
    QTest::addColumn<QString>("colour");

    QTest::newRow("RGBpic(0)") << "(255, 0, 0)";
    QTest::newRow("RGBpic(1)") << "(0, 255, 0)";
    QTest::newRow("RGBpic(2)") << "(0, 0, 255)";
    QTest::newRow("RGBpic(3)") << "(0, 0, 255)";
    QTest::newRow("CMYKpic(0)") << "(0, 192, 192)";
    QTest::newRow("CMYKpic(1)") << "(0, 255, 0)";
    QTest::newRow("CMYKpic(2)") << "(0, 0, 255)";
    QTest::newRow("CMYKpic(3)") << "(0, 0, 0)";
    QTest::newRow("CMYKpic(4)") << "(0, 0, 255)";
}

void tst_Form1::swatchesAsCreated()
{
    QFETCH(QString, colour);

    Form1 form;
    auto *swatch
        = qobject_cast<Swatch *>(&control(form, QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(swatch);
    QCOMPARE(colourOf(*swatch), colour);
    // A swatch must not take the focus, or a click on it would draw the arrow keys away from the
    // bar in use.
    QCOMPARE(swatch->focusPolicy(), Qt::NoFocus);
}

// The labels with an empty caption are those that the Change handlers fill in; the headings have
// their text from the start. The indices of LabelRGB jump from 12 to 18, and missingElementsFail()
// covers the gap.
void tst_Form1::labelsAsCreated_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Qt::Alignment>("alignment");

    const Qt::Alignment centred = Qt::AlignHCenter, left = Qt::AlignLeft;
    QTest::newRow("LabelRGB(0)") << "" << centred;
    QTest::newRow("LabelRGB(1)") << "" << centred;
    QTest::newRow("LabelRGB(2)") << "" << centred;
    QTest::newRow("LabelRGB(3)") << "" << left;
    QTest::newRow("LabelRGB(4)") << "" << left;
    QTest::newRow("LabelRGB(5)") << "RED" << centred;
    QTest::newRow("LabelRGB(6)") << "GREEN" << centred;
    QTest::newRow("LabelRGB(7)") << "BLUE" << centred;
    QTest::newRow("LabelRGB(8)") << "RGB" << centred;
    QTest::newRow("LabelRGB(9)") << "BLACK" << centred;
    QTest::newRow("LabelRGB(10)") << "YELLOW" << centred;
    QTest::newRow("LabelRGB(11)") << "MAGENTA" << centred;
    QTest::newRow("LabelRGB(12)") << "CYAN" << centred;
    QTest::newRow("LabelRGB(18)") << "CMYK" << centred;
    QTest::newRow("LabelCMYK(0)") << "" << centred;
    QTest::newRow("LabelCMYK(1)") << "" << centred;
    QTest::newRow("LabelCMYK(2)") << "" << centred;
    QTest::newRow("LabelCMYK(3)") << "" << centred;
    QTest::newRow("LabelCMYK(4)") << "" << left;
}

void tst_Form1::labelsAsCreated()
{
    QFETCH(QString, caption);
    QFETCH(Qt::Alignment, alignment);

    Form1 form;
    auto *label
        = qobject_cast<Label *>(&control(form, QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(label);
    QCOMPARE(label->Caption(), caption);
    // Only the horizontal part is compared, since alignment() also carries the vertical flags.
    QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, alignment);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    // Read through the label's own background role, because that role decides which palette entry
    // is painted behind the text.
    QCOMPARE(label->palette().color(label->backgroundRole()), QColor(Qt::white));

    const QFont font = label->font();
    // Windows' own "MS Sans Serif" is a regular bitmap face that Qt does not
    // embolden there: only there may the captions skip it.
    const QString sansSerif = QStringLiteral("MS Sans Serif");
    // families() holds what was asked for, not what was found. Another first choice is accepted
    // only on Windows, and only if each installed style of the face is lighter than bold.
    if (font.families().first() != sansSerif) {
        QCOMPARE(QSysInfo::productType(), QStringLiteral("windows"));
        for (const QString &style : QFontDatabase::styles(sansSerif))
            QVERIFY(QFontDatabase::weight(sansSerif, style) < QFont::Bold);
    }
    QCOMPARE(font.pointSizeF(), 9.75);
    QCOMPARE(font.weight(), QFont::Bold);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    // Where the face is missing, a metric-compatible stand-in, bold.
    const QFontInfo resolved(font);
    // QFont keeps repeating the request, whatever the machine has; QFontInfo tells which face is
    // really drawn, so family and weight are checked again on it.
    QVERIFY2(QStringList({"MS Sans Serif", "Liberation Sans", "Arial"}).contains(resolved.family()),
             qPrintable(resolved.family()));
    QVERIFY2(resolved.bold(), qPrintable(resolved.family()));
}

// The indices sit right at the edges: the whole gap in LabelRGB, one below its first element, and
// one past the last element of each array.
void tst_Form1::missingElementsFail_data()
{
    QTest::addColumn<QString>("array");
    QTest::addColumn<qint16>("index");

    for (qint16 index = 13; index <= 17; ++index)
        QTest::addRow("LabelRGB(%d)", index) << "LabelRGB" << index;
    QTest::newRow("LabelRGB(19)") << "LabelRGB" << qint16(19);
    QTest::newRow("LabelRGB(-1)") << "LabelRGB" << qint16(-1);
    QTest::newRow("ScrollRGB(3)") << "ScrollRGB" << qint16(3);
    QTest::newRow("RGBpic(4)") << "RGBpic" << qint16(4);
    QTest::newRow("ScrollCMYK(4)") << "ScrollCMYK" << qint16(4);
    QTest::newRow("CMYKpic(5)") << "CMYKpic" << qint16(5);
    QTest::newRow("LabelCMYK(5)") << "LabelCMYK" << qint16(5);
}

void tst_Form1::missingElementsFail()
{
    QFETCH(QString, array);
    QFETCH(qint16, index);

    Form1 form;
    // It must be a ControlError: another exception, or a lookup that returns, fails the row.
    QVERIFY_THROWS_EXCEPTION(ControlError, control(form, array, index));
}

void tst_Form1::window()
{
    Form1 form;
    form.show();
    // Waits until the window system shows the window, so that the size compared is the one it
    // really got.
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.size(), clientSize);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    QVERIFY(!form.windowTitle().isEmpty());
    // Exactly one size, so the pixmap(32, 32) compared below comes out unscaled.
    QCOMPARE(form.windowIcon().availableSizes(), QList<QSize>({QSize(32, 32)}));
    // The icon is decoded when the program is compiled; Qt's own reading of
    // the same XPM is the reference, pixel for pixel.
    QCOMPARE(form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
             QImage(colour_explorer_xpm).convertToFormat(QImage::Format_ARGB32));
}

// Full screen granted a fourth time in a row is let be; a change that the
// desktop makes afterwards (a new theme), even long after, is no new grant,
// and leaves the window full screen.
void tst_Form1::fullScreenLetBeStaysThroughLaterChanges()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Qt ignores a request for the state a window already has, and the loop handles no events in
    // between. The four calls therefore count as four grants only if the form leaves full screen
    // within each of the first three.
    for (int grant = 1; grant <= 4; ++grant)
        form.setWindowState(Qt::WindowFullScreen);
    QVERIFY(form.isFullScreen());

    // Past the ten seconds within which grants count as insisting, on the
    // monotonic clock, which nothing but waiting moves on.
    QTest::qWait(10500);
    QEvent themeChange {QEvent::ThemeChange};
    // sendEvent() delivers at once, so the form has already dealt with the change when its state
    // is read.
    QCoreApplication::sendEvent(&form, &themeChange);
    QVERIFY(form.isFullScreen());
}

// Each assignment of Form_Load raises one Change, run before the next
// assignment, reading the bars as they stand then; no Scroll, and nothing
// from the black bar, which Load leaves alone.
void tst_Form1::startUpRaisesSixChanges()
{
    // The handlers have to be wrapped before show(), since Load runs inside it.
    Form1 form;
    QStringList events;
    for (ScrollBar *bar : form.findChildren<ScrollBar *>()) {
        // The bar is captured by value because the loop variable is gone by the time the handlers
        // run; the form and the list outlive the loop and are captured by reference.
        const auto log = [&, bar](const char *event) {
            QStringList values;
            // A fixed order, independent of the order in which findChildren() returns the bars.
            for (ScrollBar *each :
                 {&form.ScrollRGB(0), &form.ScrollRGB(1), &form.ScrollRGB(2), &form.ScrollCMYK(0),
                  &form.ScrollCMYK(1), &form.ScrollCMYK(2), &form.ScrollCMYK(3)})
                values << QString::number(each->Value());
            events << bar->objectName() + QLatin1Char(' ') + QLatin1String(event) + QLatin1Char(' ')
                    + values.join(QLatin1Char(' '));
        };
        // Setting an empty handler hands back the one in place, which the wrapper then calls. The
        // wrapper logs first, so the entry shows the bars as the handler is about to read them.
        // The second entry, 255 255 0, has blue still at 0, which proves that green's Change ran
        // before blue was assigned.
        const auto change = bar->setChangeHandler({});
        bar->setChangeHandler([=] {
            log("Change");
            change();
        });
        const auto scroll = bar->setScrollHandler({});
        bar->setScrollHandler([=] {
            log("Scroll");
            scroll();
        });
    }
    form.show();

    // red green blue cyan magenta yellow black, as each handler reads them
    QCOMPARE(events,
             QStringList({
                 "ScrollRGB(0) Change 255 0 0 254 254 254 0",
                 "ScrollRGB(1) Change 255 255 0 254 254 254 0",
                 "ScrollRGB(2) Change 255 255 255 254 254 254 0",
                 "ScrollCMYK(0) Change 255 255 255 0 254 254 0",
                 "ScrollCMYK(1) Change 255 255 255 0 0 254 0",
                 "ScrollCMYK(2) Change 255 255 255 0 0 0 0",
             }));
}

// The CMYK value line can be followed by hand: with black at 0 the offset is -50, and each of the
// first three numbers is 100 less the bar's Value less 50. Magenta at 254 gives 100 - 304 = -204,
// and at 0 it gives 50. The percentage for 254 is 1%, as the small rest of ink is rounded up.
void tst_Form1::startUpRunsTheNestedChanges()
{
    Form1 form;
    // Attached before show(), or the start-up writes would be missed.
    OutputLog log(form);
    form.show();

    // Each Change runs inside its assignment, reading the bars as they are
    // then; the fixed value line comes last (the RGB text that Load writes
    // after it is the text already shown, which logs nothing).
    const QStringList expected = {
        // red 255, green 0, blue 0
        "LabelRGB(0)=255",
        "LabelRGB(1)=0",
        "LabelRGB(2)=0",
        "LabelRGB(3)=RGB: 255 0 0 ",
        "LabelRGB(4)=FF   0   0 ",
        // red 255, green 255, blue 0 (unchanged captions announce nothing)
        "LabelRGB(1)=255",
        "LabelRGB(3)=RGB: 255 255 0 ",
        "LabelRGB(4)=FF   FF   0 ",
        // red 255, green 255, blue 255
        "LabelRGB(2)=255",
        "LabelRGB(3)=RGB: 255 255 255 ",
        "LabelRGB(4)=FF   FF   FF ",
        // cyan 0, magenta 254, yellow 254, black 0
        "LabelCMYK(0)=100%",
        "LabelCMYK(1)=1%",
        "LabelCMYK(2)=1%",
        "LabelCMYK(3)=0%",
        "LabelCMYK(4)=50  -204  -204  -50",
        // cyan 0, magenta 0, yellow 254
        "LabelCMYK(1)=100%",
        "LabelCMYK(4)=50  50  -204  -50",
        // cyan 0, magenta 0, yellow 0
        "LabelCMYK(2)=100%",
        "LabelCMYK(4)=50  50  50  -50",
        // the fixed line
        "LabelCMYK(4)=100  100  100  0",
    };
    // Swatch entries are left out here, so only the captions and their order count.
    QCOMPARE(log.of(QStringLiteral("Label")), expected);
}

// The mixed swatch and the value line disagree on purpose: the last nested Change mixes (50, 50,
// 50) and writes 50  50  50  -50, then Load overwrites the text alone with its fixed line.
void tst_Form1::stateAfterStartUp()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(barValues(form), QList<qint16>({255, 255, 255, 0, 0, 0, 0}));
    QCOMPARE(rgbOutputs(form),
             QStringList({
                 "RGBpic(0)=(255, 0, 0)",
                 "RGBpic(1)=(0, 255, 0)",
                 "RGBpic(2)=(0, 0, 255)",
                 "RGBpic(3)=(255, 255, 255)",
                 "LabelRGB(0)=255",
                 "LabelRGB(1)=255",
                 "LabelRGB(2)=255",
                 "LabelRGB(3)=RGB: 255 255 255 ",
                 "LabelRGB(4)=FF   FF   FF ",
             }));
    QCOMPARE(cmykOutputs(form),
             QStringList({
                 "CMYKpic(0)=(0, 255, 255)",
                 "CMYKpic(1)=(255, 0, 255)",
                 "CMYKpic(2)=(255, 255, 0)",
                 "CMYKpic(3)=(0, 0, 0)",
                 "CMYKpic(4)=(50, 50, 50)",
                 "LabelCMYK(0)=100%",
                 "LabelCMYK(1)=100%",
                 "LabelCMYK(2)=100%",
                 "LabelCMYK(3)=0%",
                 "LabelCMYK(4)=100  100  100  0",
             }));
    // The thumbs: red, green, blue, cyan, magenta and yellow at the right end, black at the left.
    for (const auto &[index, bar] : form.ScrollRGB)
        QCOMPARE(bar->sliderPosition(), bar->maximum());
    // sliderPosition() is Qt's own position, which grows to the right even on a bar with Min above
    // Max, so an ink Value of 0 is found at the maximum. Black, index 3, runs the plain way and is
    // checked apart.
    for (qint16 i = 0; i <= 2; ++i)
        QCOMPARE(form.ScrollCMYK(i).sliderPosition(), form.ScrollCMYK(i).maximum());
    QCOMPARE(form.ScrollCMYK(3).sliderPosition(), 0);
}

// The hexadecimal text has no leading zeros, so its length varies: 10 is A and 15 is F, while 16
// is the first value with two digits, 10. Swatches 0 to 2 show one channel each, and swatch 3
// shows all three together.
void tst_Form1::rgbPanel_data()
{
    QTest::addColumn<qint16>("red");
    QTest::addColumn<qint16>("green");
    QTest::addColumn<qint16>("blue");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("white") << qint16(255) << qint16(255) << qint16(255)
                           << QStringList {
                                  "RGBpic(0)=(255, 0, 0)",    "RGBpic(1)=(0, 255, 0)",
                                  "RGBpic(2)=(0, 0, 255)",    "RGBpic(3)=(255, 255, 255)",
                                  "LabelRGB(0)=255",          "LabelRGB(1)=255",
                                  "LabelRGB(2)=255",          "LabelRGB(3)=RGB: 255 255 255 ",
                                  "LabelRGB(4)=FF   FF   FF "};
    QTest::newRow("black") << qint16(0) << qint16(0) << qint16(0)
                           << QStringList {"RGBpic(0)=(0, 0, 0)",   "RGBpic(1)=(0, 0, 0)",
                                           "RGBpic(2)=(0, 0, 0)",   "RGBpic(3)=(0, 0, 0)",
                                           "LabelRGB(0)=0",         "LabelRGB(1)=0",
                                           "LabelRGB(2)=0",         "LabelRGB(3)=RGB: 0 0 0 ",
                                           "LabelRGB(4)=0   0   0 "};
    QTest::newRow("one digit of hex for A")
        << qint16(10) << qint16(128) << qint16(255)
        << QStringList {"RGBpic(0)=(10, 0, 0)",    "RGBpic(1)=(0, 128, 0)",
                        "RGBpic(2)=(0, 0, 255)",   "RGBpic(3)=(10, 128, 255)",
                        "LabelRGB(0)=10",          "LabelRGB(1)=128",
                        "LabelRGB(2)=255",         "LabelRGB(3)=RGB: 10 128 255 ",
                        "LabelRGB(4)=A   80   FF "};
    QTest::newRow("around 16") << qint16(16) << qint16(15) << qint16(1)
                               << QStringList {
                                      "RGBpic(0)=(16, 0, 0)",   "RGBpic(1)=(0, 15, 0)",
                                      "RGBpic(2)=(0, 0, 1)",    "RGBpic(3)=(16, 15, 1)",
                                      "LabelRGB(0)=16",         "LabelRGB(1)=15",
                                      "LabelRGB(2)=1",          "LabelRGB(3)=RGB: 16 15 1 ",
                                      "LabelRGB(4)=10   F   1 "};
}

// The bars are moved by key presses from their start-up value of 255, so the texts come from the
// real Change handlers.
void tst_Form1::rgbPanel()
{
    QFETCH(qint16, red);
    QFETCH(qint16, green);
    QFETCH(qint16, blue);
    QFETCH(QStringList, expected);

    Form1 form;
    form.show();
    moveWithKeys(form.ScrollRGB(0), red);
    moveWithKeys(form.ScrollRGB(1), green);
    moveWithKeys(form.ScrollRGB(2), blue);
    QCOMPARE(rgbOutputs(form), expected);
    // Compares the colour as a number too, apart from the text that rgbOutputs() makes of it.
    QCOMPARE(form.RGBpic(3).BackColor(), RGB(red, green, blue));
    // The oracle that the other tests trust agrees.
    QCOMPARE(oracle::rgb(red, green, blue), expected);
}

// Each channel swept across its range by the arrow keys, the other two held.
void tst_Form1::rgbTextForEveryValue()
{
    Form1 form;
    form.show();
    // Three different values, so that a mix-up of channels would show in the texts.
    const qint16 held[3] = {77, 200, 9};
    for (qint16 channel = 0; channel < 3; ++channel)
        moveWithKeys(form.ScrollRGB(channel), held[channel]);

    for (qint16 channel = 0; channel < 3; ++channel) {
        ScrollBar &bar = form.ScrollRGB(channel);
        // Home brings an RGB bar to 0, its left end, from where each Right adds 1.
        QTest::keyClick(&bar, Qt::Key_Home);
        for (int value = 0; value <= 255; ++value) {
            int rgb[3] = {held[0], held[1], held[2]};
            rgb[channel] = value;
            // Compared before the key press, so that 0 is covered as well; the press after 255
            // finds the bar at its end and changes nothing.
            QCOMPARE(rgbOutputs(form), oracle::rgb(rgb[0], rgb[1], rgb[2]));
            QTest::keyClick(&bar, Qt::Key_Right);
        }
        // Put back, because the rows for the next channel expect this one at its held value.
        moveWithKeys(bar, held[channel]);
    }
}

// Events go straight to each widget, whether or not it has the focus. Keys that a swatch or label
// ignores pass on to the form, so this also shows that the form does not act on them.
void tst_Form1::clicksOnSwatchesAndLabelsDoNothing()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QStringList before = rgbOutputs(form) + cmykOutputs(form);

    for (QWidget *passive : form.findChildren<QWidget *>()) {
        // The bars are the controls meant to respond, so they are left out.
        if (qobject_cast<ScrollBar *>(passive))
            continue;
        QTest::mouseClick(passive, Qt::LeftButton);
        QTest::mouseDClick(passive, Qt::LeftButton);
        QTest::keyClick(passive, Qt::Key_Right);
        QTest::keyClick(passive, Qt::Key_Space);
    }
    QCOMPARE(rgbOutputs(form) + cmykOutputs(form), before);
    // The bars are checked as well as the outputs, in case one moved without its panel being
    // refreshed.
    QCOMPARE(barValues(form), QList<qint16>({255, 255, 255, 0, 0, 0, 0}));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
