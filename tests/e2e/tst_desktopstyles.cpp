#include "expectedwindow.h"
#include "programonxvfb.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

// The window as users of each desktop have their sessions set up: the
// session's variables, a home and a configuration folder of the case's own
// holding the files that the desktop's settings write, and the styles and
// platform themes that Debian ships for it. Whatever they ask for, the
// window paints as it does where nothing is asked: each bar has its two
// arrow buttons, as wide as the bar is high, that a click at their centre
// presses, a track and a thumb; every caption is dark on its white; the
// window's background is none of the swatches' colours. A case whose style
// or platform theme this release lacks is skipped.
class tst_DesktopStyles : public QObject
{
    Q_OBJECT

private slots:
    void keepsItsOwnLook_data();
    void keepsItsOwnLook();
};

namespace {

constexpr int paintTimeoutMs = 10000;
// Qt's Fusion style, with no desktop's style in the way, draws each arrow
// button this wide and as high as the bar.
constexpr int plainFusionArrowWidth = 14;

struct ConfigFile
{
    // Under the case's configuration folder.
    const char *path;
    const char *text;
    // A file whose text comes first, where the desktop's settings copy one
    // in (Plasma writes a colour scheme's groups into kdeglobals).
    const char *copiedFrom = nullptr;
};

struct DesktopCase
{
    const char *name;
    QStringList variables = {};
    QList<ConfigFile> files = {};
    // A style (as QStyleFactory names it) and a platform theme plugin (a
    // file of Qt's platformthemes folder) that the case needs, if any.
    const char *style = nullptr;
    const char *platformTheme = nullptr;
    // A file or folder of the desktop's that the case needs, if any.
    const char *data = nullptr;
};

const QStringList plasmaSession = {"KDE_FULL_SESSION=true", "KDE_SESSION_VERSION=6",
                                   "XDG_CURRENT_DESKTOP=KDE", "DESKTOP_SESSION=plasma"};
constexpr char breezeDark[] = "/usr/share/color-schemes/BreezeDark.colors";

const QList<DesktopCase> desktops = {
    {.name = "plain session, no desktop's settings"},
    {.name = "Plasma 6, Breeze",
     .variables = plasmaSession,
     .files = {{.path = "kdeglobals", .text = "[KDE]\nwidgetStyle=Breeze\n"}},
     .style = "Breeze"},
    {.name = "Plasma 6, Breeze Dark",
     .variables = plasmaSession,
     .files = {{.path = "kdeglobals",
                .text = "\n[General]\nColorScheme=BreezeDark\n[KDE]\nwidgetStyle=Breeze\n",
                .copiedFrom = breezeDark}},
     .style = "Breeze"},
    // Where Plasma's platform theme is missing, Qt's own KDE theme reads the
    // same file.
    {.name = "Plasma 6, Breeze Dark colours, Fusion style",
     .variables = plasmaSession,
     .files = {{.path = "kdeglobals",
                .text = "\n[General]\nColorScheme=BreezeDark\n[KDE]\nwidgetStyle=Fusion\n",
                .copiedFrom = breezeDark}}},
    {.name = "Breeze without Plasma's platform theme",
     .variables = {"QT_STYLE_OVERRIDE=Breeze"},
     .style = "Breeze"},
    {.name = "GTK's platform theme, GTK_THEME=Adwaita:dark",
     .variables
     = {"XDG_CURRENT_DESKTOP=XFCE", "QT_QPA_PLATFORMTHEME=gtk3", "GTK_THEME=Adwaita:dark"},
     .platformTheme = "libqgtk3.so"},
    {.name = "GTK's platform theme, dark settings.ini",
     .variables = {"XDG_CURRENT_DESKTOP=MATE", "QT_QPA_PLATFORMTHEME=gtk3"},
     .files = {{.path = "gtk-3.0/settings.ini",
                .text = "[Settings]\ngtk-theme-name=Adwaita\n"
                        "gtk-application-prefer-dark-theme=1\n"}},
     .platformTheme = "libqgtk3.so"},
    {.name = "qt6ct, Fusion with its darker colours",
     .variables = {"QT_QPA_PLATFORMTHEME=qt6ct"},
     .files = {{.path = "qt6ct/qt6ct.conf",
                .text = "[Appearance]\nstyle=Fusion\ncustom_palette=true\n"
                        "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"}},
     .platformTheme = "libqt6ct.so"},
    {.name = "qt6ct, Breeze",
     .variables = {"QT_QPA_PLATFORMTHEME=qt6ct"},
     .files = {{.path = "qt6ct/qt6ct.conf", .text = "[Appearance]\nstyle=Breeze\n"}},
     .style = "Breeze",
     .platformTheme = "libqt6ct.so"},
    {.name = "qt6ct, Kvantum's default theme",
     .variables = {"QT_QPA_PLATFORMTHEME=qt6ct"},
     .files = {{.path = "qt6ct/qt6ct.conf", .text = "[Appearance]\nstyle=kvantum\n"}},
     .style = "kvantum",
     .platformTheme = "libqt6ct.so"},
    {.name = "qt6ct, Kvantum's KvArc theme",
     .variables = {"QT_QPA_PLATFORMTHEME=qt6ct"},
     .files = {{.path = "qt6ct/qt6ct.conf", .text = "[Appearance]\nstyle=kvantum\n"},
               {.path = "Kvantum/kvantum.kvconfig", .text = "[General]\ntheme=KvArc\n"}},
     .style = "kvantum",
     .platformTheme = "libqt6ct.so",
     .data = "/usr/share/Kvantum/KvArc"},
};

// What a desktop's session may have set that the cases set themselves.
const QStringList desktopVariables
    = {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
       "KDE_FULL_SESSION",    "KDE_SESSION_VERSION", "QT_QPA_PLATFORMTHEME",
       "QT_STYLE_OVERRIDE",   "GTK_THEME",           "GNOME_DESKTOP_SESSION_ID"};

// The relative luminance of a colour and the contrast of two, as WCAG
// defines them.
double luminance(QColor colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

double contrast(QColor one, QColor other)
{
    const auto [dark, light] = std::minmax({luminance(one), luminance(other)});
    return (light + 0.05) / (dark + 0.05);
}

// How far in from one end of a bar its arrow button reaches: the columns,
// from that end, none of whose pixels shows the track's colour. A button
// that does not take the bar's full height, or none at all, reaches 0.
int buttonReach(const QImage &image, const QRect &bar, QColor track, bool fromLeft)
{
    for (int reach = 0; reach < bar.width(); ++reach) {
        const int x = fromLeft ? bar.left() + reach : bar.right() - reach;
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            if (image.pixelColor(x, y) == track)
                return reach;
        }
    }
    return bar.width();
}

// The largest difference of one channel between two colours.
int difference(QColor one, QColor other)
{
    return std::max({std::abs(one.red() - other.red()), std::abs(one.green() - other.green()),
                     std::abs(one.blue() - other.blue())});
}

} // namespace

void tst_DesktopStyles::keepsItsOwnLook_data()
{
    QTest::addColumn<int>("desktop");
    for (int i = 0; i < desktops.size(); ++i)
        QTest::newRow(desktops[i].name) << i;
}

void tst_DesktopStyles::keepsItsOwnLook()
{
    QFETCH(int, desktop);
    const DesktopCase &setUp = desktops[desktop];
    if (setUp.style
        && !QStyleFactory::keys().contains(QLatin1String(setUp.style), Qt::CaseInsensitive))
        QSKIP(qPrintable(QStringLiteral("No %1 style for Qt 6 here").arg(setUp.style)));
    const QString themes
        = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/");
    if (setUp.platformTheme && !QFile::exists(themes + QLatin1String(setUp.platformTheme)))
        QSKIP(qPrintable(QStringLiteral("No platform theme %1 here").arg(setUp.platformTheme)));
    if (setUp.data && !QFileInfo::exists(QLatin1String(setUp.data)))
        QSKIP(qPrintable(QStringLiteral("No %1 here").arg(setUp.data)));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString config = home.filePath(QStringLiteral(".config"));
    QProcessEnvironment variables;
    for (const QString &name : desktopVariables)
        variables.insert(name, QString());
    variables.insert(QStringLiteral("HOME"), home.path());
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    for (const QString &variable : setUp.variables)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    for (const ConfigFile &file : setUp.files) {
        QByteArray text;
        if (file.copiedFrom) {
            QFile original(QLatin1String(file.copiedFrom));
            if (!original.open(QIODevice::ReadOnly))
                QSKIP(qPrintable(QStringLiteral("No %1 here").arg(file.copiedFrom)));
            text = original.readAll();
        }
        text += file.text;
        QFile written(config + u'/' + QLatin1String(file.path));
        QVERIFY(QDir().mkpath(QFileInfo(written).path()));
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write(text), text.size());
    }

    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER), {}, {}, {}, {}, variables);
    QVERIFY(session.isShown());
    QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session.grab()), expectedSwatches(startUpValues),
                              paintTimeoutMs);
    QVERIFY(session.programHasCaughtUp());
    const QImage shown = session.grab();

    // No control covers the window's top left corner.
    const QColor background = shown.pixelColor(4, 4);
    int closestSwatch = 255;
    for (const QString &swatch : shownSwatches(shown))
        closestSwatch
            = std::min(closestSwatch, difference(background, QColor(swatch.section(u' ', 1))));
    double leastContrast = 21;
    for (const NamedRect &label : labels) {
        QColor darkest = Qt::white;
        for (int y = label.rect.top(); y <= label.rect.bottom(); ++y) {
            for (int x = label.rect.left(); x <= label.rect.right(); ++x) {
                if (luminance(shown.pixelColor(x, y)) < luminance(darkest))
                    darkest = shown.pixelColor(x, y);
            }
        }
        QCOMPARE(shown.pixelColor(label.rect.topLeft()), QColor(Qt::white));
        leastContrast = std::min(leastContrast, contrast(darkest, Qt::white));
    }
    // Right after start-up every thumb stands at an end, so the middle of a
    // bar is its track.
    int narrowestArrow = shown.width();
    double faintestTrack = 21, faintestArrow = 21;
    for (const BarPlace &bar : bars) {
        const QColor track = shown.pixelColor(bar.rect.center());
        faintestTrack = std::min(faintestTrack, contrast(track, background));
        for (const bool left : {true, false}) {
            narrowestArrow = std::min(narrowestArrow, buttonReach(shown, bar.rect, track, left));
            const QPoint arrow(left ? bar.rect.left() + plainFusionArrowWidth / 2
                                    : bar.rect.right() - plainFusionArrowWidth / 2,
                               bar.rect.center().y());
            faintestArrow = std::min(faintestArrow, contrast(shown.pixelColor(arrow), track));
        }
    }
    qInfo("arrow buttons at least %d px wide, at their centre a glyph of contrast %.2f with the "
          "track; track against the background %.2f; captions' contrast %.2f; background %s, "
          "%d from the closest swatch colour",
          narrowestArrow, faintestArrow, faintestTrack, leastContrast,
          qPrintable(background.name()), closestSwatch);
    QVERIFY(narrowestArrow >= plainFusionArrowWidth);
    QVERIFY(faintestArrow >= 3);
    QVERIFY(faintestTrack > 1.1);
    QVERIFY(leastContrast >= 7);
    QVERIFY(closestSwatch >= 8);
    // The whole client area as the program paints it where no desktop asks
    // for anything, as the README's picture shows it.
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB888),
             QImage(QStringLiteral(SCREENSHOT)).convertToFormat(QImage::Format_RGB888));

    // Pressed at its centre, the arrow at the end where the thumb stands is
    // drawn pressed while the thumb beside it is not, and the bar, already
    // at that end, stays: what lies there is an arrow button, not the thumb.
    const int half = plainFusionArrowWidth / 2;
    for (const size_t index : {0, 6}) {
        const BarPlace &bar = bars[index];
        const bool thumbAtRight = startUpValues[index] == bar.max;
        const int inward = thumbAtRight ? -1 : 1;
        const int end = thumbAtRight ? bar.rect.right() : bar.rect.left();
        const QPoint arrow(end + inward * half, bar.rect.center().y());
        const QPoint arrowFace(arrow.x(), bar.rect.top() + 3);
        const QPoint thumb(end + inward * (plainFusionArrowWidth + 3), bar.rect.top() + 3);
        QVERIFY(session.xdotool(ProgramOnXvfb::pointerTo(arrow)
                                << QStringLiteral("mousedown") << QStringLiteral("1")));
        const auto released = qScopeGuard([&] {
            session.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        });
        QTRY_VERIFY2_WITH_TIMEOUT(session.grab().pixelColor(arrowFace)
                                      != shown.pixelColor(arrowFace),
                                  bar.name, paintTimeoutMs);
        QVERIFY2(session.programHasCaughtUp(), bar.name);
        const QImage pressed = session.grab();
        QVERIFY2(pressed.pixelColor(thumb) == shown.pixelColor(thumb), bar.name);
        QVERIFY2(shownSwatches(pressed) == expectedSwatches(startUpValues),
                 qPrintable(QLatin1String(bar.name) + u' ' + shownSwatches(pressed).join(u' ')));
    }

    // A click at the centre of an arrow moves its bar by one towards that
    // end; one in the track beside the thumb moves it by one too. The red
    // bar's thumb stands at its right end, the black bar's at its left.
    struct Click
    {
        int bar;
        int x;
        int value;
    };
    const QRect red = bars[0].rect, black = bars[6].rect;
    const Click clicks[] = {
        {.bar = 0, .x = red.left() + half, .value = 254},
        {.bar = 0, .x = red.right() - half, .value = 255},
        {.bar = 0, .x = red.center().x(), .value = 254},
        {.bar = 6, .x = black.right() - half, .value = 1},
        {.bar = 6, .x = black.left() + half, .value = 0},
    };
    BarValues values = startUpValues;
    for (const Click &click : clicks) {
        QVERIFY(session.click({click.x, bars[size_t(click.bar)].rect.center().y()}));
        values[size_t(click.bar)] = click.value;
        QTRY_COMPARE_WITH_TIMEOUT(shownSwatches(session.grab()), expectedSwatches(values),
                                  paintTimeoutMs);
    }
}

QTEST_GUILESS_MAIN(tst_DesktopStyles)
#include "tst_desktopstyles.moc"
