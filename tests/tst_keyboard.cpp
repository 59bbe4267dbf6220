#include "form1.h"
#include "scrollbar.h"
#include "swatch.h"

#include <QApplication>
#include <QTest>

// The window worked from the keyboard alone: Tab and Shift+Tab among the seven
// bars, keys on the bar that has the focus, and the frame that shows which one
// that is. What each key does to a lone bar is in tst_scrollbar.
class tst_Keyboard : public QObject
{
    Q_OBJECT

private slots:
    void tabOrder();
    void keysOnTheFocusedBar_data();
    void keysOnTheFocusedBar();
    void focusFrame();
};

namespace {

QString focusedControl()
{
    QWidget *focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("nothing");
}

void pressTab(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
}

} // namespace

void tst_Keyboard::tabOrder()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // The bars in TabIndex order: red, green, blue, then yellow, magenta, cyan
    // and black. Nothing else in the window takes the focus.
    const QStringList order = {"ScrollRGB(0)",  "ScrollRGB(1)",  "ScrollRGB(2)", "ScrollCMYK(2)",
                               "ScrollCMYK(1)", "ScrollCMYK(0)", "ScrollCMYK(3)"};
    QCOMPARE(focusedControl(), order.first());
    for (qsizetype step = 1; step <= order.size(); ++step) {
        pressTab();
        QCOMPARE(focusedControl(), order[step % order.size()]);
    }
    for (qsizetype step = order.size() - 1; step >= 0; --step) {
        pressTab(Qt::ShiftModifier);
        QCOMPARE(focusedControl(), order[step]);
    }

    // Moving the focus moves no bar.
    for (const auto &[index, bar] : form.ScrollRGB)
        QCOMPARE(bar->Value(), qint16(255));
    for (const auto &[index, bar] : form.ScrollCMYK)
        QCOMPARE(bar->Value(), qint16(0));
}

void tst_Keyboard::keysOnTheFocusedBar_data()
{
    QTest::addColumn<bool>("cyan");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<qint16>("expected");
    QTest::addColumn<ColorRef>("swatchColor");

    // From 100 on the red bar, which rises to the right, and on the cyan bar,
    // which falls: a key moves the thumb towards the end it points at.
    // clang-format off
    QTest::newRow("red Right") << false << Qt::Key_Right << qint16(101) << RGB(101, 0, 0);
    QTest::newRow("red Left") << false << Qt::Key_Left << qint16(99) << RGB(99, 0, 0);
    QTest::newRow("red PageDown") << false << Qt::Key_PageDown << qint16(101) << RGB(101, 0, 0);
    QTest::newRow("red PageUp") << false << Qt::Key_PageUp << qint16(99) << RGB(99, 0, 0);
    QTest::newRow("red Home") << false << Qt::Key_Home << qint16(0) << RGB(0, 0, 0);
    QTest::newRow("red End") << false << Qt::Key_End << qint16(255) << RGB(255, 0, 0);
    QTest::newRow("cyan Right adds ink")
        << true << Qt::Key_Right << qint16(99) << RGB(99, 255, 255);
    QTest::newRow("cyan Left") << true << Qt::Key_Left << qint16(101) << RGB(101, 255, 255);
    QTest::newRow("cyan PageDown") << true << Qt::Key_PageDown << qint16(99) << RGB(99, 255, 255);
    QTest::newRow("cyan PageUp") << true << Qt::Key_PageUp << qint16(101) << RGB(101, 255, 255);
    QTest::newRow("cyan Home") << true << Qt::Key_Home << qint16(255) << RGB(255, 255, 255);
    QTest::newRow("cyan End") << true << Qt::Key_End << qint16(0) << RGB(0, 255, 255);
    // clang-format on
}

void tst_Keyboard::keysOnTheFocusedBar()
{
    QFETCH(bool, cyan);
    QFETCH(Qt::Key, key);
    QFETCH(qint16, expected);
    QFETCH(ColorRef, swatchColor);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ScrollBar &bar = cyan ? form.ScrollCMYK(0) : form.ScrollRGB(0);
    Swatch &swatch = cyan ? form.CMYKpic(0) : form.RGBpic(0);
    bar.setValue(100);
    // The cyan bar is the sixth in the focus order.
    for (int tabs = cyan ? 5 : 0; tabs > 0; --tabs)
        pressTab();
    QCOMPARE(QApplication::focusWidget(), &bar);

    QTest::keyClick(&bar, key);
    QCOMPARE(bar.Value(), expected);
    QCOMPARE(swatch.BackColor(), swatchColor);
}

void tst_Keyboard::focusFrame()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ScrollBar &red = form.ScrollRGB(0);
    ScrollBar &green = form.ScrollRGB(1);
    const QColor highlight = red.palette().color(QPalette::Active, QPalette::Highlight);
    // Two pixels wide along each edge, clear of the arrow buttons and the
    // track inside.
    const auto framed = [&](ScrollBar &bar) {
        const QImage image = bar.grab().toImage();
        const int right = image.width() - 1, bottom = image.height() - 1;
        const auto edge = [&](QPoint outside, QPoint inwards) {
            return image.pixelColor(outside) == highlight
                && image.pixelColor(outside + inwards) == highlight
                && image.pixelColor(outside + 2 * inwards) != highlight;
        };
        return edge({0, bottom / 2}, {1, 0}) && edge({right, bottom / 2}, {-1, 0})
            && edge({right / 2, 0}, {0, 1}) && edge({right / 2, bottom}, {0, -1});
    };

    QVERIFY(framed(red));
    QVERIFY(!framed(green));
    pressTab();
    QVERIFY(!framed(red));
    QVERIFY(framed(green));
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
