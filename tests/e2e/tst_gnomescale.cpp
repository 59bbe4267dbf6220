#include "compositorsession.h"
#include "expectedwindow.h"
#include "mutterscreen.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <optional>

// The program in a GNOME session on Wayland at a scale other than 1, and at 1
// with fractional scaling on (mutter's monitors laid out in logical units,
// each at scale 1, which draws an X window as it is), seen as
// the user sees it: what mutter composites on its monitor, captured through
// mutter's screen cast. Beside a headless mutter runs what a GNOME session
// runs there: PipeWire with WirePlumber, GNOME's settings daemon for X
// clients (XSETTINGS) and the desktop portal with its GNOME backend.
//
// The captions must be as crisp as the same caption drawn by the program as
// a Wayland window at that scale (the window drawn at the monitor's own
// density, not scaled up by mutter), the window its size in logical units,
// and its title bar must offer one button: close.
class tst_GnomeScale : public QObject
{
    Q_OBJECT

private slots:
    void crispAtItsSizeWithClose_data();
    void crispAtItsSizeWithClose();
};

namespace {

#define SKIP_UNLESS_IN_SESSION(program)                                                            \
    if (QStandardPaths::findExecutable(QStringLiteral(program), {QStringLiteral("/usr/libexec")})  \
            .isEmpty()) {                                                                          \
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"), program " is missing");                        \
        QSKIP(program " is not installed");                                                        \
    }

constexpr int monitorWidth = 2560;
constexpr int monitorHeight = 1600;

// GSettings read from a file of the session's own (GLib's keyfile backend),
// as mutter, the settings daemon and the portal see them.
QProcessEnvironment settingsEnvironment(const QTemporaryDir &folder, bool fractional)
{
    QDir(folder.path()).mkpath(QStringLiteral("glib-2.0/settings"));
    QFile keyfile(folder.filePath(QStringLiteral("glib-2.0/settings/keyfile")));
    if (keyfile.open(QIODevice::WriteOnly))
        keyfile.write(fractional ? "[org/gnome/mutter]\n"
                                   "experimental-features=['scale-monitor-framebuffer']\n"
                                 : "");
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
    return environment;
}

// A GNOME session on a headless mutter with one 2560 x 1600 monitor at the
// given scale, fractional scaling on or off.
struct ScaledGnomeSession
{
    ScaledGnomeSession(bool fractional, double askedScale)
        : settings(settingsEnvironment(settingsFolder, fractional)),
          compositor({QStringLiteral("mutter"), QStringLiteral("--headless"),
                      QStringLiteral("--wayland"), QStringLiteral("--virtual-monitor"),
                      QStringLiteral("%1x%2").arg(monitorWidth).arg(monitorHeight),
                      QStringLiteral("--wayland-display=") + CompositorSession::socketName()},
                     settings),
          screen(compositor.bus())
    {
        if (!compositor.isRunning() || !findXwayland())
            return;
        const QProcessEnvironment media = compositor.environment();
        const QString socket = QDir(compositor.runtimeDir()).filePath(QStringLiteral("pipewire-0"));
        if (!startService(pipewire, media, {QStringLiteral("pipewire")},
                          [&] { return QFile::exists(socket); })
            || !startService(wireplumber, media, {QStringLiteral("wireplumber")},
                             [] { return true; }))
            return;
        // mutter takes its names on the bus after it takes clients.
        if (!QTest::qWaitFor([&] { return hasName("org.gnome.Mutter.DisplayConfig"); },
                             testTimeoutMs))
            return;
        scale = screen.setScale(askedScale);
        QProcessEnvironment desktop = m_programEnvironment;
        desktop.insert(settings);
        if (scale == 0
            || !startService(xsettings, desktop, {QStringLiteral("/usr/libexec/gsd-xsettings")},
                             [&] { return hasName("org.gnome.SettingsDaemon.XSettings"); })
            || !startService(portalBackend, desktop,
                             {QStringLiteral("/usr/libexec/xdg-desktop-portal-gnome")},
                             [&] { return hasName("org.freedesktop.impl.portal.desktop.gnome"); })
            || !startService(portal, desktop, {QStringLiteral("/usr/libexec/xdg-desktop-portal")},
                             [&] { return hasName("org.freedesktop.portal.Desktop"); }))
            return;
        m_ready = true;
    }

    bool isReady() const { return m_ready; }
    QString describe() { return compositor.log().right(3000); }

    // The program as a GNOME session starts it (platform empty), or as a
    // Wayland window, until its window has been on the screen twice alike.
    std::optional<QImage> show(const QString &platform)
    {
        program.emplace();
        QProcessEnvironment environment = m_programEnvironment;
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        // libdbus ends a program that misuses it, reading past the end of
        // mutter's monitor list, say, rather than warning.
        environment.insert(QStringLiteral("DBUS_FATAL_WARNINGS"), QStringLiteral("1"));
        program->setProcessEnvironment(environment);
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        program->start(QStringLiteral(COLOUR_EXPLORER), {});
        if (!program->waitForStarted(testTimeoutMs))
            return {};
        QImage last;
        std::optional<QImage> settled;
        const bool settledOrEnded = QTest::qWaitFor(
            [&] {
                const QImage frame = screen.capture(compositor.environment(), framesFolder.path());
                if (!frame.isNull() && frame == last && !redSwatch(frame).isEmpty())
                    settled = frame;
                last = frame;
                return settled.has_value() || program->state() == QProcess::NotRunning;
            },
            3 * testTimeoutMs);
        program.reset();
        return settledOrEnded ? settled : std::nullopt;
    }

    static QRect redSwatch(const QImage &frame);

    QTemporaryDir settingsFolder;
    QTemporaryDir framesFolder;
    QProcessEnvironment settings;
    CompositorSession compositor;
    MutterScreen screen;
    double scale = 0;
    ChildProcess pipewire;
    ChildProcess wireplumber;
    ChildProcess xsettings;
    ChildProcess portalBackend;
    ChildProcess portal;
    std::optional<ChildProcess> program;

private:
    bool hasName(const char *name) const
    {
        return compositor.bus().interface()->isServiceRegistered(QLatin1String(name)).value();
    }

    static bool startService(ChildProcess &process, const QProcessEnvironment &environment,
                             const QStringList &command, const std::function<bool()> &ready)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (process.startUntil(command, ready))
            return true;
        qWarning("%s did not start", qPrintable(command.first()));
        return false;
    }

    bool findXwayland()
    {
        m_programEnvironment = gnomeProgramEnvironment(compositor);
        return !m_programEnvironment.isEmpty();
    }

    QProcessEnvironment m_programEnvironment;
    bool m_ready = false;
};

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
}

// The red swatch, in the frame's pixels: the longest run of pure red in a
// row, as high as the red goes down its middle. The program's icon, in its
// title bar, has red in it too, but none so wide.
QRect ScaledGnomeSession::redSwatch(const QImage &frame)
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
// the monitor's density has few, text scaled up has many), and how many
// buttons its title bar shows right of the title.
struct SeenWindow
{
    double pixelsPerUnit = 0;
    double blur = 0;
    int buttons = 0;
};

SeenWindow look(const QImage &frame)
{
    const QRect swatch = ScaledGnomeSession::redSwatch(frame);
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
    return seen;
}

} // namespace

void tst_GnomeScale::crispAtItsSizeWithClose_data()
{
    QTest::addColumn<bool>("fractional");
    QTest::addColumn<double>("scale");
    QTest::newRow("fractional scaling, 1") << true << 1.0;
    QTest::newRow("fractional scaling, 1.25") << true << 1.25;
    QTest::newRow("fractional scaling, 2") << true << 2.0;
    QTest::newRow("default mode, 2") << false << 2.0;
}

void tst_GnomeScale::crispAtItsSizeWithClose()
{
    QFETCH(bool, fractional);
    QFETCH(double, scale);
    SKIP_UNLESS_INSTALLED("mutter");
    SKIP_UNLESS_INSTALLED("pipewire");
    SKIP_UNLESS_INSTALLED("wireplumber");
    SKIP_UNLESS_INSTALLED("gst-launch-1.0");
    SKIP_UNLESS_IN_SESSION("gsd-xsettings");
    SKIP_UNLESS_IN_SESSION("xdg-desktop-portal");
    SKIP_UNLESS_IN_SESSION("xdg-desktop-portal-gnome");
    QProcess inspect;
    inspect.start(QStringLiteral("gst-inspect-1.0"), {QStringLiteral("pipewiresrc")});
    if (!inspect.waitForFinished(testTimeoutMs) || inspect.exitCode() != 0) {
        QVERIFY2(qEnvironmentVariableIsEmpty("CI"), "GStreamer's pipewiresrc is missing");
        QSKIP("GStreamer's pipewiresrc is not installed");
    }
    ScaledGnomeSession session(fractional, scale);
    QVERIFY2(session.isReady(), qPrintable(session.describe()));
    QCOMPARE(session.scale, scale);

    const std::optional<QImage> shown = session.show({});
    QVERIFY2(shown, "the window never showed on the screen");
    const std::optional<QImage> native = session.show(QStringLiteral("wayland"));
    QVERIFY2(native, "the Wayland window never showed on the screen");
    const SeenWindow seen = look(*shown);
    const SeenWindow reference = look(*native);
    const QString figures = QStringLiteral("blur %1 (Wayland window %2), %3 pixels per unit, "
                                           "%4 buttons")
                                .arg(seen.blur, 0, 'f', 2)
                                .arg(reference.blur, 0, 'f', 2)
                                .arg(seen.pixelsPerUnit, 0, 'f', 3)
                                .arg(seen.buttons);
    qInfo("%s", qPrintable(figures));
    const QString saved = QDir(QStringLiteral(SEEN_FOLDER))
                              .filePath(QString::fromLatin1(QTest::currentDataTag())
                                            .replace(QRegularExpression(QStringLiteral("\\W+")),
                                                     QStringLiteral("-"))
                                        + QStringLiteral(".png"));
    shown->save(saved);

    QVERIFY2(seen.blur <= reference.blur * 1.25 + 0.15, qPrintable(figures + u' ' + saved));
    // The red swatch's 163 units across, within a pixel either side.
    QVERIFY2(std::abs(seen.pixelsPerUnit - scale) * swatches[0].rect.width() <= 1.5,
             qPrintable(figures + u' ' + saved));
    if (QT_VERSION < QT_VERSION_CHECK(6, 8, 0) && fractional && scale != 1)
        QEXPECT_FAIL("", "Qt 6.4's own title bar offers minimise and maximise too", Continue);
    QVERIFY2(seen.buttons == 1, qPrintable(figures + u' ' + saved));
}

QTEST_GUILESS_MAIN(tst_GnomeScale)
#include "tst_gnomescale.moc"
