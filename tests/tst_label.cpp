/*
 * Grabs labels into images and measures which pixel rows hold ink, to check where a caption stands
 * and whether it wraps, and queries the accessible interface for the caption's name. The factories
 * are installed once before the tests, and each test then builds a label of its own.
 */
#include "accessiblefactories.h"
#include "label.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

namespace {

// The rows of an image of a label that hold ink: a pixel nearer black than
// white.
QList<int> inkedRows(const QImage &image)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // One dark pixel is enough, and the break lists its row only once. Rows therefore come
            // out in ascending order, so first() and last() are the top and bottom of the ink.
            if (qGray(image.pixel(x, y)) < 128) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

} // namespace

class tst_Label : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void accessibleName();
    void textStandsAtTheTopOverWhite();
    void wideTextWrapsAtSpaces();
};

// The program installs its accessible interfaces before it builds its
// window; so does this test, whose labels stand alone.
void tst_Label::initTestCase()
{
    installAccessibleFactories();
}

void tst_Label::accessibleName()
{
    Label label(QStringLiteral("RED"), Qt::AlignHCenter);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&label);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("RED"));
    // The same interface is asked again after the change, so a name copied when the interface was
    // made would fail here.
    label.setCaption(QStringLiteral("255"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("255"));
    QVERIFY(!iface->state().focusable);
}

void tst_Label::textStandsAtTheTopOverWhite()
{
    Label label(QStringLiteral("RGB"), Qt::AlignHCenter);
    label.resize(65, 60);
    const QImage image = label.grab().toImage();

    // The bottom left corner lies away from the text, so it shows the background.
    QCOMPARE(image.pixel(0, image.height() - 1), qRgb(255, 255, 255));
    const QList<int> rows = inkedRows(image);
    QVERIFY(!rows.isEmpty());
    QVERIFY(rows.last() < image.height() / 2);
}

void tst_Label::wideTextWrapsAtSpaces()
{
    Label label(QStringLiteral("100  100  100  0"), Qt::AlignLeft);
    label.resize(60, 60);
    const QList<int> rows = inkedRows(label.grab().toImage());

    QVERIFY(!rows.isEmpty());
    // The ink of a single line fits within the font's height, so a greater span needs a second
    // line.
    const int lineHeight = QFontMetrics(Label::captionFont()).height();
    QVERIFY2(rows.last() - rows.first() > lineHeight, "the caption should take more than one line");
}

QTEST_MAIN(tst_Label)
#include "tst_label.moc"
