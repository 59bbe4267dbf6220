#include "accessiblefactories.h"
#include "form1.h"
#include "label.h"
#include "scrollbar.h"
#include "swatch.h"

#include <QAccessible>
#include <QTest>

// The window as a screen reader meets it, through the same accessible
// interfaces that Qt hands to the platform: names, descriptions and values.
// What a value set on a lone bar raises is in tst_scrollbar.
class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void window();
    void bars_data();
    void bars();
    void valueSetByScreenReaderRefreshesItsPanel();
    void inkBarsAreDescribedByTheirCaptions_data();
    void inkBarsAreDescribedByTheirCaptions();
    void inkBarDescriptionsCostNothingWithoutAScreenReader();
    void swatches_data();
    void swatches();
    void labelsAreNamedByTheirCaptions();
};

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        qFatal("%s has no accessible interface", qPrintable(object->objectName()));
    return interface;
}

} // namespace

// The program installs its accessible interfaces before it builds its
// window; so does this test.
void tst_Accessibility::initTestCase()
{
    installAccessibleFactories();
}

void tst_Accessibility::window()
{
    Form1 form;
    form.show();
    QAccessibleInterface *window = accessible(&form);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), form.windowTitle());
    QCOMPARE(window->childCount(), 35);
}

void tst_Accessibility::bars_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("description");

    // After start-up. The cyan, magenta and yellow thumbs stand at the right
    // end, where Value is 0 and Qt's own position is 255. Every range runs
    // lowest first, as screen readers compute a percentage from it.
    // clang-format off
    QTest::newRow("red") << "ScrollRGB(0)" << "Red" << 255 << 0 << 255 << "";
    QTest::newRow("green") << "ScrollRGB(1)" << "Green" << 255 << 0 << 255 << "";
    QTest::newRow("blue") << "ScrollRGB(2)" << "Blue" << 255 << 0 << 255 << "";
    QTest::newRow("cyan") << "ScrollCMYK(0)" << "Cyan" << 0 << 0 << 255 << "100% ink";
    QTest::newRow("magenta") << "ScrollCMYK(1)" << "Magenta" << 0 << 0 << 255 << "100% ink";
    QTest::newRow("yellow") << "ScrollCMYK(2)" << "Yellow" << 0 << 0 << 255 << "100% ink";
    QTest::newRow("black") << "ScrollCMYK(3)" << "Black" << 0 << 0 << 255 << "0% ink";
    // clang-format on
}

void tst_Accessibility::bars()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, description);

    Form1 form;
    form.show();
    QAccessibleInterface *bar = accessible(form.findChild<ScrollBar *>(control));
    QCOMPARE(bar->role(), QAccessible::ScrollBar);
    QCOMPARE(bar->text(QAccessible::Name), name);
    QCOMPARE(bar->text(QAccessible::Value), QString::number(value));
    QAccessibleValueInterface *range = bar->valueInterface();
    QVERIFY(range);
    QCOMPARE(range->currentValue().toInt(), value);
    QCOMPARE(range->minimumValue().toInt(), min);
    QCOMPARE(range->maximumValue().toInt(), max);
    QCOMPARE(range->minimumStepSize().toInt(), 1);
    QCOMPARE(bar->text(QAccessible::Description), description);
}

void tst_Accessibility::valueSetByScreenReaderRefreshesItsPanel()
{
    Form1 form;
    form.show();
    accessible(&form.ScrollCMYK(1))->valueInterface()->setCurrentValue(128);

    QCOMPARE(form.ScrollCMYK(1).Value(), qint16(128));
    QCOMPARE(form.LabelCMYK(0).Caption(), QStringLiteral("100%"));
    QCOMPARE(form.LabelCMYK(1).Caption(), QStringLiteral("50%"));
    QCOMPARE(form.LabelCMYK(2).Caption(), QStringLiteral("100%"));
    QCOMPARE(form.LabelCMYK(3).Caption(), QStringLiteral("0%"));
    QCOMPARE(form.LabelCMYK(4).Caption(), QStringLiteral("50  -78  50  -50"));
    // The other panel stays as start-up left it.
    QCOMPARE(form.LabelRGB(0).Caption(), QStringLiteral("255"));
    QCOMPARE(form.LabelRGB(3).Caption(), QStringLiteral("RGB: 255 255 255 "));
    QCOMPARE(form.LabelRGB(4).Caption(), QStringLiteral("FF   FF   FF "));
}

void tst_Accessibility::inkBarsAreDescribedByTheirCaptions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("description");

    // Near both ends, where cyan, magenta and yellow round their ink up and
    // black rounds it down, and in between.
    // clang-format off
    QTest::newRow("cyan at 254") << 0 << 254 << "1% ink";
    QTest::newRow("cyan at 128") << 0 << 128 << "50% ink";
    QTest::newRow("magenta at 1") << 1 << 1 << "100% ink";
    QTest::newRow("yellow at 3") << 2 << 3 << "99% ink";
    QTest::newRow("black at 1") << 3 << 1 << "0% ink";
    QTest::newRow("black at 254") << 3 << 254 << "99% ink";
    // clang-format on
}

// A screen reader on an ink bar hears the ink's share that the window shows
// under its swatch, whichever way the bar's Value runs.
void tst_Accessibility::inkBarsAreDescribedByTheirCaptions()
{
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(QString, description);

    Form1 form;
    form.show();
    ScrollBar &bar = form.ScrollCMYK(qint16(index));
    accessible(&bar)->valueInterface()->setCurrentValue(value);

    QCOMPARE(bar.Value(), qint16(value));
    QCOMPARE(accessible(&bar)->text(QAccessible::Description), description);
}

// With no screen reader listening, a caption change writes nothing to the ink
// bar that it describes, as a colour change writes nothing to a swatch: Qt's
// own setAccessibleDescription() would store the text and send an event to
// no one. The description is made from the caption when a screen reader
// reads it.
void tst_Accessibility::inkBarDescriptionsCostNothingWithoutAScreenReader()
{
    Form1 form;
    form.show();
    QVERIFY(!QAccessible::isActive());
    ScrollBar &magenta = form.ScrollCMYK(1);
    magenta.setFocus();
    QTest::keyClick(&magenta, Qt::Key_Home);
    QTest::keyClick(&magenta, Qt::Key_Right);

    for (const auto &[index, bar] : form.ScrollCMYK)
        QCOMPARE(bar->accessibleDescription(), QString());
    QCOMPARE(accessible(&magenta)->text(QAccessible::Description), QStringLiteral("1% ink"));
}

void tst_Accessibility::swatches_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    // With red at 100 and magenta at 128, the other bars as start-up left them.
    // clang-format off
    QTest::newRow("red channel") << "RGBpic(0)" << "Red channel 100, 0, 0";
    QTest::newRow("green channel") << "RGBpic(1)" << "Green channel 0, 255, 0";
    QTest::newRow("blue channel") << "RGBpic(2)" << "Blue channel 0, 0, 255";
    QTest::newRow("RGB colour") << "RGBpic(3)" << "RGB colour 100, 255, 255";
    QTest::newRow("cyan ink") << "CMYKpic(0)" << "Cyan ink 0, 255, 255";
    QTest::newRow("magenta ink") << "CMYKpic(1)" << "Magenta ink 255, 128, 255";
    QTest::newRow("yellow ink") << "CMYKpic(2)" << "Yellow ink 255, 255, 0";
    QTest::newRow("black ink") << "CMYKpic(3)" << "Black ink 0, 0, 0";
    QTest::newRow("CMYK colour") << "CMYKpic(4)" << "CMYK colour 50, 178, 50";
    // clang-format on
}

void tst_Accessibility::swatches()
{
    QFETCH(QString, control);
    QFETCH(QString, name);

    Form1 form;
    form.show();
    QAccessibleInterface *swatch = accessible(form.findChild<Swatch *>(control));
    form.ScrollRGB(0).setValue(100);
    form.ScrollCMYK(1).setValue(128);

    QCOMPARE(swatch->role(), QAccessible::Graphic);
    QCOMPARE(swatch->text(QAccessible::Name), name);
}

void tst_Accessibility::labelsAreNamedByTheirCaptions()
{
    Form1 form;
    form.show();
    form.ScrollCMYK(1).setValue(128);
    for (const auto *labels : {&form.LabelRGB, &form.LabelCMYK}) {
        for (const auto &[index, label] : *labels) {
            QAccessibleInterface *interface = accessible(label);
            QCOMPARE(interface->role(), QAccessible::StaticText);
            QCOMPARE(interface->text(QAccessible::Name), label->Caption());
            // A screen reader that speaks descriptions too would say the
            // caption twice.
            for (const QAccessible::Text text :
                 {QAccessible::Description, QAccessible::Value, QAccessible::Help})
                QCOMPARE(interface->text(text), QString());
        }
    }
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
