#include "expectedwindow.h"
#include "programonxvfb.h"

#include <QTest>

// The window under Qt's scaling: the client area and every swatch grow by the
// scale, each swatch edge falls on the pixel Qt rounds it to, and the swatch
// is filled to that edge in its one colour, with no blending into the window.
class tst_HiDpi : public QObject
{
    Q_OBJECT

private slots:
    void swatchesScale_data();
    void swatchesScale();
};

namespace {

// The pixels of a rectangle's one-pixel border.
QList<QPoint> border(const QRect &rect)
{
    QList<QPoint> points;
    for (int x = rect.left(); x <= rect.right(); ++x)
        points << QPoint(x, rect.top()) << QPoint(x, rect.bottom());
    for (int y = rect.top() + 1; y < rect.bottom(); ++y)
        points << QPoint(rect.left(), y) << QPoint(rect.right(), y);
    return points;
}

} // namespace

void tst_HiDpi::swatchesScale_data()
{
    QTest::addColumn<QString>("scaleFactor");
    QTest::addColumn<qreal>("scale");

    QTest::newRow("96 dpi") << QString() << 1.0;
    QTest::newRow("scale 1.5") << QStringLiteral("1.5") << 1.5;
    QTest::newRow("scale 2") << QStringLiteral("2") << 2.0;
}

void tst_HiDpi::swatchesScale()
{
    QFETCH(QString, scaleFactor);
    QFETCH(qreal, scale);

    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER), scaleFactor);
    QVERIFY(session.isShown());
    QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session.grab(), scale), expectedSwatches(startUpValues),
                              10000);

    const QRect geometry = session.geometry();
    QCOMPARE(geometry.size(), deviceRect(QRect(QPoint(0, 0), clientSize), scale).size());
    // Qt centres in its own scaled coordinates, which can round by a pixel.
    const QSize screen = session.screenSize();
    const QPoint centred((screen.width() - geometry.width()) / 2,
                         (screen.height() - geometry.height()) / 2);
    QVERIFY2((geometry.topLeft() - centred).manhattanLength() <= 2,
             qPrintable(QStringLiteral("placed at %1,%2").arg(geometry.x()).arg(geometry.y())));

    const QImage image = session.grab();
    const std::array<QColor, 9> colours = swatchColours(startUpValues);
    for (size_t i = 0; i < swatches.size(); ++i) {
        const QRect rect = deviceRect(swatches[i].rect, scale);
        const QRgb colour = colours[i].rgb();
        for (const QPoint &point : border(rect)) {
            QVERIFY2(image.pixel(point) == colour,
                     qPrintable(QStringLiteral("%1: edge pixel %2,%3 is %4")
                                    .arg(QLatin1String(swatches[i].name))
                                    .arg(point.x())
                                    .arg(point.y())
                                    .arg(image.pixelColor(point).name())));
        }
        for (const QPoint &point : border(rect.adjusted(-1, -1, 1, 1))) {
            QVERIFY2(image.pixel(point) != colour,
                     qPrintable(QStringLiteral("%1 reaches beyond its edge at %2,%3")
                                    .arg(QLatin1String(swatches[i].name))
                                    .arg(point.x())
                                    .arg(point.y())));
        }
    }
}

QTEST_GUILESS_MAIN(tst_HiDpi)
#include "tst_hidpi.moc"
