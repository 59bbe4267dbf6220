#include "swatch.h"

#include <QTest>

namespace {

// The area that the paint events reaching a widget asked to repaint.
class PaintRecorder : public QObject
{
public:
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

class tst_Swatch : public QObject
{
    Q_OBJECT

private slots:
    void repaint_data();
    void repaint();
    void showsItsBackColor();
};

void tst_Swatch::repaint_data()
{
    QTest::addColumn<QList<ColorRef>>("writes");
    QTest::addColumn<bool>("repaints");

    const ColorRef red = RGB(255, 0, 0), magenta = RGB(255, 0, 255);
    QTest::newRow("new colour") << QList<ColorRef> {magenta} << true;
    QTest::newRow("two new colours") << QList<ColorRef> {magenta, RGB(0, 0, 0)} << true;
    QTest::newRow("same colour") << QList<ColorRef> {red} << false;
    QTest::newRow("written back before the event ends") << QList<ColorRef> {magenta, red} << false;
}

// Every write happens, but the swatch repaints for the colour it ends the
// event with, and not at all when that is the colour it began with. The
// event also repaints one pixel of it, as a bar's move repaints the bar, so
// that there is a repaint to wait for either way.
void tst_Swatch::repaint()
{
    QFETCH(QList<ColorRef>, writes);
    QFETCH(bool, repaints);

    Swatch swatch(RGB(255, 0, 0));
    swatch.resize(130, 130);
    swatch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&swatch));
    // A platform may paint a new window again as it settles (Windows does
    // as it activates it): the recording starts at a quiet moment.
    PaintRecorder recorder;
    swatch.installEventFilter(&recorder);
    const auto quiet = [&recorder] {
        recorder.painted = QRegion();
        QTest::qWait(200);
        return recorder.painted.isEmpty();
    };
    QTRY_VERIFY(quiet());

    for (ColorRef color : writes)
        swatch.setBackColor(color);
    const QRect pixel(0, 0, 1, 1);
    swatch.update(pixel);
    QCOMPARE(swatch.BackColor(), writes.last());
    QTRY_VERIFY(!recorder.painted.isEmpty());
    QCOMPARE(recorder.painted, repaints ? QRegion(swatch.rect()) : QRegion(pixel));
}

void tst_Swatch::showsItsBackColor()
{
    Swatch swatch(RGB(0, 192, 192));
    swatch.resize(130, 130);
    swatch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&swatch));
    swatch.setBackColor(RGB(10, 128, 255));
    QCoreApplication::processEvents();

    const QImage image = swatch.grab().toImage();
    QCOMPARE(image.pixel(0, 0), qRgb(10, 128, 255));
    QCOMPARE(image.pixel(129, 129), qRgb(10, 128, 255));
}

QTEST_MAIN(tst_Swatch)
#include "tst_swatch.moc"
