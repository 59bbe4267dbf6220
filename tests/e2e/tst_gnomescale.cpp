#include "expectedwindow.h"
#include "gnomesession.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

// The program in a GNOME session on Wayland at scales 1, 1.25 and 2, seen as
// the user sees it: what mutter composites on its monitor, captured through
// mutter's screen cast. The session is one as Debian starts it: with the
// settings Debian ships, mutter placing new windows in the centre or first
// fit; with fractional scaling that draws X windows at one pixel per unit
// and scales them up; and with no fractional scaling.
//
// The captions must be as crisp as the same caption drawn by the program as
// a Wayland window at that scale (the window drawn at the monitor's own
// density, not scaled up by mutter), the window its size in logical units
// and its frame centred on the monitor, and its title bar must offer one
// button: close.
class tst_GnomeScale : public QObject
{
    Q_OBJECT

private slots:
    void crispCentredAtItsSizeWithClose_data();
    void crispCentredAtItsSizeWithClose();
};

namespace {

constexpr QSize monitor(2560, 1600);

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
}

// The red swatch, in the frame's pixels: the longest run of pure red in a
// row, as high as the red goes down its middle. The program's icon, in its
// title bar, has red in it too, but none so wide.
QRect redSwatch(const QImage &frame)
{
    QRect longest;
    for (int y = 0; y < frame.height(); y += 2) {
        for (int x = 0; x < frame.width(); ++x) {
            const int start = x;
            while (x < frame.width() && isRed(frame.pixel(x, y)))
                ++x;
            if (x - start > longest.width())
                longest = QRect(start, y, x - start, 1);
        }
    }
    if (longest.isEmpty())
        return {};
    const int middle = longest.center().x();
    int top = longest.top(), bottom = longest.top();
    while (top > 0 && isRed(frame.pixel(middle, top - 1)))
        --top;
    while (bottom < frame.height() - 1 && isRed(frame.pixel(middle, bottom + 1)))
        ++bottom;
    return QRect(longest.left(), top, longest.width(), bottom - top + 1);
}

int lightness(QRgb pixel)
{
    return qGray(pixel);
}

// What the user sees of the window in a frame, placed by its red swatch:
// how many frame pixels make one of the window's units, how blurred the
// "RED" caption is (its mixed grey pixels per solid ink pixel: text drawn at
// the monitor's density has few, text scaled up has many), how many buttons
// its title bar shows right of the title, and how far the middle of its
// frame (the title bar above the client area) lies from the middle of the
// monitor, in the monitor's pixels.
struct SeenWindow
{
    double pixelsPerUnit = 0;
    double blur = 0;
    int buttons = 0;
    QPoint offCentre;
};

// mutter's backdrop is a dark blue gradient, shadows on it darker still;
// a window's frame is light grey.
bool isFramed(QRgb pixel)
{
    return lightness(pixel) >= 128;
}

SeenWindow look(const QImage &frame)
{
    const QRect swatch = redSwatch(frame);
    const QRect expected = swatches[0].rect;
    SeenWindow seen;
    seen.pixelsPerUnit = double(swatch.width()) / expected.width();
    const double s = seen.pixelsPerUnit;
    const QPointF origin = QPointF(swatch.topLeft()) - QPointF(expected.topLeft()) * s;
    const auto toFrame = [&](const QRectF &units) {
        return QRectF(origin + units.topLeft() * s, units.size() * s).toRect() & frame.rect();
    };

    // The caption on its white ground: ink is near black, mixed is between.
    const QRect caption = toFrame(labels[5].rect);
    int ink = 0, mixed = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x) {
            const int l = lightness(frame.pixel(x, y));
            ink += l < 64;
            mixed += l >= 64 && l < 243;
        }
    seen.blur = double(mixed) / std::max(ink, 1);

    // The title bar's buttons stand right of the centred title, within
    // 30 units above the client area: each a dark glyph, apart from the next.
    const QRect bar
        = toFrame(QRectF(clientSize.width() * 0.75, -30, clientSize.width() * 0.25 - 2, 24));
    bool inGlyph = false;
    int gap = 0;
    for (int x = bar.left(); x <= bar.right(); ++x) {
        bool dark = false;
        for (int y = bar.top(); y <= bar.bottom() && !dark; ++y)
            dark = lightness(frame.pixel(x, y)) < 110;
        if (dark && !inGlyph)
            ++seen.buttons;
        gap = dark ? 0 : gap + 1;
        inGlyph = dark || (inGlyph && gap < 4 * s);
    }

    // The frame's edges: the title bar's top, seen left of the title where
    // the bar shows nothing but its ground, and whatever border the frame
    // has on the other sides.
    const QRect client = toFrame(QRectF(QPointF(), QSizeF(clientSize)));
    const auto edge = [&frame](QPoint from, QPoint step) {
        while (frame.rect().contains(from + step) && isFramed(frame.pixel(from + step)))
            from += step;
        return from;
    };
    const int column = client.left() + client.width() / 4;
    const QRect outer(QPoint(edge({client.left(), client.center().y()}, {-1, 0}).x(),
                             edge({column, client.top()}, {0, -1}).y()),
                      QPoint(edge({client.right(), client.center().y()}, {1, 0}).x(),
                             edge({column, client.bottom()}, {0, 1}).y()));
    seen.offCentre = outer.center() - frame.rect().center();
    return seen;
}

// Half a pixel either way, which rounding may take to a pixel, on the
// frame's four edges: three pixels across both axes.
constexpr int centredWithin = 3;

bool isCentred(const QImage &frame)
{
    return look(frame).offCentre.manhattanLength() <= centredWithin;
}

// The program in a GNOME session whose screen is recorded: as the session
// starts it (platform empty), or as a Wayland window. What the screen shows
// once the window has been on it twice alike, and (where given) once the
// window also is as expected: the program centres its frame only after
// mutter has framed it, and mutter draws the title bar in a process of its
// own. Should the window never be, the last of it that held still.
std::optional<QImage> show(GnomeSession &session, const QString &platform,
                           bool (*isAsExpected)(const QImage &) = nullptr)
{
    QTemporaryDir framesFolder;
    ChildProcess program;
    QProcessEnvironment environment = session.programEnvironment();
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // libdbus ends a program that misuses it, reading past the end of
    // mutter's monitor list, say, rather than warning.
    environment.insert(QStringLiteral("DBUS_FATAL_WARNINGS"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(COLOUR_EXPLORER), {});
    if (!program.waitForStarted(testTimeoutMs))
        return {};
    QImage last;
    std::optional<QImage> settled;
    const bool done = QTest::qWaitFor(
        [&] {
            const QImage frame
                = session.screen().capture(session.environment(), framesFolder.path());
            const bool still = !frame.isNull() && frame == last && !redSwatch(frame).isEmpty();
            last = frame;
            if (still)
                settled = frame;
            return (still && (!isAsExpected || isAsExpected(frame)))
                || program.state() == QProcess::NotRunning;
        },
        3 * testTimeoutMs);
    if (!done && settled)
        qWarning("the window held still, but never as expected");
    return settled;
}

} // namespace

void tst_GnomeScale::crispCentredAtItsSizeWithClose_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<double>("scale");
    const QByteArray centring = "[org/gnome/mutter]\ncenter-new-windows=true\n";
    const QByteArray firstFit = "[org/gnome/mutter]\ncenter-new-windows=false\n";
    for (double scale : {1.0, 1.25, 2.0}) {
        QTest::addRow("as Debian ships it, %g, centring new windows", scale) << centring << scale;
        QTest::addRow("as Debian ships it, %g, first-fit placement", scale) << firstFit << scale;
    }
    // Where mutter scales X windows up, a Wayland window is placed by mutter.
    // At 1, mutter lays its monitors out in logical units but draws an X
    // window as it is.
    const QByteArray scaledUp = centring + "experimental-features=['scale-monitor-framebuffer']\n";
    QTest::newRow("fractional scaling, X windows scaled up, 1") << scaledUp << 1.0;
    QTest::newRow("fractional scaling, X windows scaled up, 1.25") << scaledUp << 1.25;
    QTest::newRow("fractional scaling, X windows scaled up, 2") << scaledUp << 2.0;
    QTest::newRow("default mode, 2")
        << QByteArray("[org/gnome/mutter]\nexperimental-features=[]\n") << 2.0;
}

void tst_GnomeScale::crispCentredAtItsSizeWithClose()
{
    QFETCH(QByteArray, settings);
    QFETCH(double, scale);
    SKIP_UNLESS_GNOME_SESSION_INSTALLED(true);
    GnomeSession session(monitor, scale, settings, true);
    QVERIFY2(session.isReady(), qPrintable(session.describe()));
    // mutter 43 knows no fractional scales by default, nor does Debian 12
    // turn them on.
    if (session.scale() != scale && GnomeSession::mutterVersion() < 47
        && !settings.contains("scale-monitor-framebuffer"))
        QSKIP("Debian 12's GNOME offers this scale only with fractional scaling turned on");
    QCOMPARE(session.scale(), scale);

    const std::optional<QImage> shown = show(session, {}, isCentred);
    QVERIFY2(shown, "the window never showed on the screen");
    const std::optional<QImage> native = show(session, QStringLiteral("wayland"));
    QVERIFY2(native, "the Wayland window never showed on the screen");
    const SeenWindow seen = look(*shown);
    const SeenWindow reference = look(*native);
    const QString figures = QStringLiteral("blur %1 (Wayland window %2), %3 pixels per unit, "
                                           "%4 buttons, frame off centre by %5,%6")
                                .arg(seen.blur, 0, 'f', 2)
                                .arg(reference.blur, 0, 'f', 2)
                                .arg(seen.pixelsPerUnit, 0, 'f', 3)
                                .arg(seen.buttons)
                                .arg(seen.offCentre.x())
                                .arg(seen.offCentre.y());
    qInfo("%s", qPrintable(figures));
    const QString saved = QDir(QStringLiteral(SEEN_FOLDER))
                              .filePath(QString::fromLatin1(QTest::currentDataTag())
                                            .replace(QRegularExpression(QStringLiteral("\\W+")),
                                                     QStringLiteral("-"))
                                        + QStringLiteral(".png"));
    shown->save(saved);

    const QString message = figures + u' ' + saved;
    // Qt 6.4's own title bar offers minimise and maximise too: the window
    // stays on X, where mutter scales it up, and blurs, the red swatch's
    // edges with the captions.
    const bool scaledUp = QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        && settings.contains("scale-monitor-framebuffer") && scale != 1;
    if (scaledUp)
        QEXPECT_FAIL("", "Qt 6.4's Wayland title bar is not the one specified", Continue);
    QVERIFY2(seen.blur <= reference.blur * 1.25 + 0.15, qPrintable(message));
    // The red swatch's 163 units across, within a pixel either side.
    if (scaledUp)
        QEXPECT_FAIL("", "Qt 6.4's Wayland title bar is not the one specified", Continue);
    QVERIFY2(std::abs(seen.pixelsPerUnit - scale) * swatches[0].rect.width() <= 1.5,
             qPrintable(message));
    QVERIFY2(seen.offCentre.manhattanLength() <= centredWithin, qPrintable(message));
    QVERIFY2(seen.buttons == 1, qPrintable(message));
}

QTEST_GUILESS_MAIN(tst_GnomeScale)
#include "tst_gnomescale.moc"
