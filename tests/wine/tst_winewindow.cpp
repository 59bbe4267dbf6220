#include "expectedwindow.h"
#include "wineprefix.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>

// The program built for Windows, from its zip, under Wine on an Xvfb of the
// test's own: its window under a window manager (size, centring, title-bar
// buttons, title, icon), at Windows' 100, 150 and 200 % (swatches to the
// pixel, captions white with bold text placed as on Linux), what a user's
// clicks and keys do, and closing it.
class tst_WineWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void underAWindowManager();
    void pixels_data();
    void pixels();
    void clicksAndKeys_data();
    void clicksAndKeys();
    void closeEndsTheProgram();

private:
    // Windows' display scale, as its settings set it: 96 dots per inch is
    // 100 %.
    bool setDotsPerInch(int dpi);

    std::unique_ptr<WinePrefix> m_prefix;
    QString m_program;
};

namespace {

const WindowManager openbox = {{QStringLiteral("openbox"), QStringLiteral("--sm-disable")}};

// How far the frame's centre lies from the work area's, in whole pixels.
QPoint offCentre(const QRect &frame, const QRect &area)
{
    return QPoint(frame.x() * 2 + frame.width() - area.x() * 2 - area.width(),
                  frame.y() * 2 + frame.height() - area.y() * 2 - area.height())
        / 2;
}

// The sizes of the images in a _NET_WM_ICON: width and height, then the
// pixels, for each.
QList<QSize> iconSizes(const QList<quint32> &icon)
{
    QList<QSize> sizes;
    for (qsizetype i = 0; i + 1 < icon.size();) {
        const QSize size(int(icon[i]), int(icon[i + 1]));
        if (size.isEmpty())
            break;
        sizes << size;
        i += 2 + qsizetype(size.width()) * size.height();
    }
    return sizes;
}

// Every pixel of a rectangle that is not the colour given, as "x,y #rrggbb"
// for the first few.
QStringList otherPixels(const QImage &image, const QRect &rect, QColor colour)
{
    QStringList others;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y) != colour && others.size() < 5)
                others
                    << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(image.pixelColor(x, y).name());
        }
    }
    return others;
}

// The text of a caption: its pixels that are not the white background.
struct Ink
{
    QRect bounds;
    QList<QColor> colours;
    // The width of the vertical strokes that most of its rows show.
    int strokeWidth = 0;
};

Ink inkOf(const QImage &image, const QRect &rect)
{
    Ink ink;
    std::map<int, int> runs;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        int run = 0;
        for (int x = rect.left(); x <= rect.right() + 1; ++x) {
            const bool inked = x <= rect.right() && image.pixelColor(x, y) != QColor(Qt::white);
            if (inked) {
                ink.bounds |= QRect(x, y, 1, 1);
                ink.colours << image.pixelColor(x, y);
                ++run;
            } else if (run > 0) {
                ++runs[run];
                run = 0;
            }
        }
    }
    if (!runs.empty())
        ink.strokeWidth
            = std::ranges::max_element(runs, {}, &std::pair<const int, int>::second)->first;
    return ink;
}

} // namespace

void tst_WineWindow::initTestCase()
{
    const QString zipFolder = makePrefixAndUnpackZip(m_prefix);
    QVERIFY(!zipFolder.isEmpty());
    m_program = zipFolder + QStringLiteral("/colour-explorer.exe");
}

bool tst_WineWindow::setDotsPerInch(int dpi)
{
    const bool set
        = m_prefix->run({QStringLiteral("reg"), QStringLiteral("add"),
                         QStringLiteral("HKCU\\Control Panel\\Desktop"), QStringLiteral("/v"),
                         QStringLiteral("LogPixels"), QStringLiteral("/t"),
                         QStringLiteral("REG_DWORD"), QStringLiteral("/d"), QString::number(dpi),
                         QStringLiteral("/f")})
        == 0;
    m_prefix->endProcesses();
    return set;
}

void tst_WineWindow::init()
{
    QVERIFY(setDotsPerInch(96));
}

// Every Wine process of the case ends with it, the program, Wine's desktop
// process and its services alike.
void tst_WineWindow::cleanup()
{
    m_prefix->endProcesses();
}

void tst_WineWindow::underAWindowManager()
{
    const auto session = startUnderWine(m_program, openbox);
    QVERIFY(session->isShown());

    QTRY_VERIFY_WITH_TIMEOUT(!session->frameExtents().isNull(), testTimeoutMs);
    QCOMPARE(session->geometry().size(), clientSize);
    // The program centres its frame as Windows has it; openbox draws one of
    // its own instead, whose title bar is up to 12 pixels lower than
    // Windows' under Wine, so the frame seen here may stand up to 6 pixels
    // lower than centred.
    const auto centred = [&] {
        const QRect frame = session->geometry().marginsAdded(session->frameExtents());
        const QPoint off = offCentre(frame, session->workArea());
        return off.x() == 0 && off.y() >= 0 && off.y() <= 6;
    };
    QTRY_VERIFY_WITH_TIMEOUT(centred(), testTimeoutMs);

    // The window manager may move and close the window, never resize it, and
    // draws the title-bar buttons the window asks for: close alone. (Wine
    // lets any window be minimized, as Windows' task bar does.)
    QTRY_VERIFY_WITH_TIMEOUT(
        session->allowedActions().contains(QLatin1String("_NET_WM_ACTION_CLOSE")), testTimeoutMs);
    const QStringList actions = session->allowedActions();
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MOVE")),
             qPrintable(actions.join(u' ')));
    for (const char *action :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(action)), qPrintable(actions.join(u' ')));
    // Flags, functions, decorations, input mode, status; see Motif's MwmUtil.h.
    const QList<quint32> motif = session->cardinals("_MOTIF_WM_HINTS");
    QCOMPARE(motif.size(), 5);
    enum : quint32 { FlagDecorations = 2 };
    enum : quint32 { DecorAll = 1, DecorTitle = 8, DecorMinimize = 32, DecorMaximize = 64 };
    QVERIFY(motif[0] & FlagDecorations);
    QCOMPARE(motif[2] & (DecorAll | DecorTitle | DecorMinimize | DecorMaximize),
             quint32(DecorTitle));

    const QString name = session->run(QStringLiteral("xprop"),
                                      {QStringLiteral("-id"), session->window(),
                                       QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    QCOMPARE(name.trimmed(),
             QStringLiteral("_NET_WM_NAME = \"%1\"").arg(QLatin1String(windowTitle)));
    // The .ico's images, as Windows shows them in the title bar and the task
    // bar.
    const QList<QSize> icons = iconSizes(session->cardinals("_NET_WM_ICON"));
    QVERIFY2(icons.contains(QSize(32, 32)) && icons.contains(QSize(16, 16)),
             qPrintable(QString::number(icons.size())));
}

void tst_WineWindow::pixels_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("100 %") << 96;
    QTest::newRow("150 %") << 144;
    QTest::newRow("200 %") << 192;
}

// The swatches at their start colours to the pixel, and the captions white
// with their text in bold, placed in their labels as on Linux. The faces
// differ: Liberation Sans on Linux, where Windows' "MS Sans Serif" is
// missing, and Wine's own "MS Sans Serif" here, so the text's own pixels are
// not compared.
void tst_WineWindow::pixels()
{
    QFETCH(int, dpi);
    QVERIFY(setDotsPerInch(dpi));
    const qreal scale = dpi / 96.0;

    const auto session = startUnderWine(m_program);
    QVERIFY(session->isShown());
    QCOMPARE(session->geometry().size(), clientSize * scale);
    QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session->grab(), scale),
                              expectedSwatches(startUpValues), paintTimeoutMs);
    const QImage shown = session->grab();
    QVERIFY(!shown.isNull());

    const std::array<QColor, 9> colours = swatchColours(startUpValues);
    for (size_t i = 0; i < swatches.size(); ++i) {
        const QStringList others
            = otherPixels(shown, deviceRect(swatches[i].rect, scale), colours[i]);
        QVERIFY2(others.isEmpty(),
                 qPrintable(QLatin1String(swatches[i].name) + u' ' + others.join(u' ')));
    }

    const QImage onLinux
        = QImage(QStringLiteral(LINUX_PICTURE)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onLinux.size(), clientSize);
    for (const NamedRect &label : labels) {
        const QRect rect = deviceRect(label.rect, scale);
        const Ink ink = inkOf(shown, rect);
        const Ink linuxInk = inkOf(onLinux, label.rect);
        const QString name = QLatin1String(label.name);
        QVERIFY2(!ink.bounds.isEmpty(), qPrintable(name));
        // Text in the style's text colour, smoothed into the white.
        for (const QColor &colour : ink.colours)
            QVERIFY2(colour.red() == colour.green() && colour.green() == colour.blue(),
                     qPrintable(name + u' ' + colour.name()));
        QVERIFY2(std::ranges::any_of(ink.colours, [](QColor c) { return c == Qt::black; }),
                 qPrintable(name));
        // Bold: a regular face at this size has strokes one pixel wide.
        QVERIFY2(ink.strokeWidth >= 2 * scale,
                 qPrintable(name + QStringLiteral(": strokes %1 px").arg(ink.strokeWidth)));
        // Placed as on Linux: centred text about the same centre, left-aligned
        // text from the same edge, allowing for the faces' different widths.
        const QRectF linuxBounds(QPointF(linuxInk.bounds.topLeft()) * scale,
                                 QSizeF(linuxInk.bounds.size()) * scale);
        const bool leftAligned = std::abs(linuxInk.bounds.left() - label.rect.left())
            < std::abs(linuxInk.bounds.center().x() - label.rect.center().x());
        const qreal across = leftAligned
            ? ink.bounds.left() - linuxBounds.left()
            : QRectF(ink.bounds).center().x() - linuxBounds.center().x();
        QVERIFY2(std::abs(across) <= 3 * scale,
                 qPrintable(name + QStringLiteral(": %1 px across from Linux's").arg(across)));
        QVERIFY2(std::abs(QRectF(ink.bounds).center().y() - linuxBounds.center().y()) <= 3 * scale,
                 qPrintable(name));
    }
}

void tst_WineWindow::clicksAndKeys_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("value");

    QTest::newRow("red left arrow") << 0 << QStringLiteral("left arrow") << QStringList() << 254;
    QTest::newRow("green track, then Left Left")
        << 1 << QStringLiteral("track") << QStringList {"Left", "Left"} << 252;
    QTest::newRow("cyan left arrow takes ink away")
        << 3 << QStringLiteral("left arrow") << QStringList() << 1;
    QTest::newRow("black right arrow, then Right Right Left")
        << 6 << QStringLiteral("right arrow") << QStringList {"Right", "Right", "Left"} << 2;
}

// A click on a bar's arrow or its track moves it by one and gives it the
// focus; its keys then move it on.
void tst_WineWindow::clicksAndKeys()
{
    QFETCH(int, bar);
    QFETCH(QString, part);
    QFETCH(QStringList, keys);
    QFETCH(int, value);

    const QRect rect = bars[size_t(bar)].rect;
    const int x = part == QLatin1String("left arrow") ? rect.left() + 4
        : part == QLatin1String("right arrow")        ? rect.right() - 4
                                                      : rect.center().x();
    QVERIFY(startAndMoveBar(m_program, bar, x, keys, value));
}

void tst_WineWindow::closeEndsTheProgram()
{
    const auto session = startUnderWine(m_program);
    QVERIFY(session->isShown());

    QSignalSpy finished(&session->program(), &QProcess::finished);
    QVERIFY(session->sendDeleteWindow());
    QVERIFY(finished.wait(testTimeoutMs));
    QCOMPARE(session->program().exitStatus(), QProcess::NormalExit);
    QCOMPARE(session->program().exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_WineWindow)
#include "tst_winewindow.moc"
