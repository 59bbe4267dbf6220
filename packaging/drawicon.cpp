// Draws the program's picture, a colour wheel described once below, as each
// file that the build needs: the window's icon (an XPM of 32 x 32 pixels in
// at most 256 colours with a one-bit mask, which the program decodes when it
// is compiled), the desktop theme's PNGs, each drawn at its own size, and its
// scalable SVG, and the Windows program's .ico. It reads no files and needs
// no display; under Wine it draws the Windows build's files.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// The picture: a disc of every hue at its angle (red at three o'clock, then
// yellow, green, cyan, blue and magenta counter-clockwise), from white at its
// centre to the full hue at its edge, inside a dark ring. Lengths are in
// 32nds of the icon's side; the ring is never thinner than one pixel.
struct Wheel
{
    double outerRadius;
    double ring;
    QRgb ringColour;
    // The levels of each channel of the disc in the window's icon, white and
    // black among them: the disc's brightest channel is always full, so that
    // on this grid it has 127 colours, which with the ring's are well within
    // the 255 beside the mask.
    int windowIconLevels;
};
constexpr Wheel wheel {
    .outerRadius = 15, .ring = 1, .ringColour = 0xff404040, .windowIconLevels = 7};

constexpr int windowIconSize = 32;

struct Colour
{
    double red, green, blue;
};

// The disc's colour at angle (radians, counter-clockwise from three
// o'clock) and at distance from the centre (0 to 1, the ring's inner edge).
Colour discColour(double angle, double distance)
{
    const double sector = std::fmod(angle / (std::numbers::pi / 3) + 6, 6);
    const auto channel = [&](double offset) {
        // Full within one sector either side of its own hue, fading out
        // over the next.
        const double away = std::abs(std::fmod(sector - offset + 9, 6) - 3);
        return std::clamp(2 - away, 0.0, 1.0);
    };
    const auto toward = [&](double full) { return 1 - distance + distance * full; };
    return {toward(channel(0)), toward(channel(2)), toward(channel(4))};
}

// What lies at a point of an icon of the given side, in pixels from its
// top left corner.
struct Point
{
    enum Part { outside, ring, disc } part;
    Colour colour;
};

Point pictureAt(double x, double y, int side)
{
    const double unit = side / 32.0;
    const double outer = wheel.outerRadius * unit;
    const double inner = outer - std::max(wheel.ring * unit, 1.0);
    const double dx = x - side / 2.0, dy = side / 2.0 - y;
    const double distance = std::hypot(dx, dy);
    if (distance >= outer)
        return {.part = Point::outside, .colour = {}};
    if (distance >= inner)
        return {.part = Point::ring,
                .colour = {qRed(wheel.ringColour) / 255.0, qGreen(wheel.ringColour) / 255.0,
                           qBlue(wheel.ringColour) / 255.0}};
    return {.part = Point::disc, .colour = discColour(std::atan2(dy, dx), distance / inner)};
}

// The picture at its own size, smoothed: each pixel averages 8 x 8 points
// of it, and its alpha is the share of them that the picture covers.
QImage drawn(int side)
{
    constexpr int samples = 8;
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            Colour sum {};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Point point
                        = pictureAt(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples, side);
                    if (point.part == Point::outside)
                        continue;
                    sum = {sum.red + point.colour.red, sum.green + point.colour.green,
                           sum.blue + point.colour.blue};
                    ++covered;
                }
            }
            const auto level = [&](double total) {
                return covered ? int(std::lround(total / covered * 255)) : 0;
            };
            image.setPixel(x, y,
                           qRgba(level(sum.red), level(sum.green), level(sum.blue),
                                 int(std::lround(covered * 255.0 / (samples * samples)))));
        }
    }
    return image;
}

// The window's icon: the picture at each pixel's centre, opaque or not
// there at all, with each channel of the disc on the grid of levels.
QImage windowIcon()
{
    const int steps = wheel.windowIconLevels - 1;
    const auto level = [&](double value) { return int(std::lround(value * steps)) * 255 / steps; };
    QImage image(windowIconSize, windowIconSize, QImage::Format_ARGB32);
    for (int y = 0; y < windowIconSize; ++y) {
        for (int x = 0; x < windowIconSize; ++x) {
            const Point point = pictureAt(x + 0.5, y + 0.5, windowIconSize);
            const Colour &colour = point.colour;
            switch (point.part) {
            case Point::outside:
                image.setPixel(x, y, 0);
                break;
            case Point::ring:
                image.setPixel(x, y, wheel.ringColour);
                break;
            case Point::disc:
                image.setPixel(x, y,
                               qRgb(level(colour.red), level(colour.green), level(colour.blue)));
                break;
            }
        }
    }
    return image;
}

// The window's icon's opaque colours in the order they first appear, row by
// row; false when there are more than fit beside the mask (255).
bool paletteOf(const QImage &icon, QList<QRgb> &palette)
{
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) != 0 && !palette.contains(pixel))
                palette << pixel;
        }
    }
    return palette.size() <= 255;
}

// An XPM that is also a C++ header, read by the program when it is
// compiled (window/programicon.cpp): two characters a pixel, ".." the
// transparent one.
QByteArray xpm(const QImage &icon, const QList<QRgb> &palette)
{
    static constexpr char keys[]
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";
    const auto key
        = [](qsizetype index) { return QByteArray(1, keys[index / 64]) + keys[index % 64]; };
    QByteArray text = "/* XPM */\nstatic constexpr const char *colour_explorer_xpm[] = {\n";
    text
        += QStringLiteral("\"%1 %1 %2 2\",\n").arg(icon.width()).arg(palette.size() + 1).toLatin1();
    text += "\".. c None\",\n";
    for (qsizetype i = 0; i < palette.size(); ++i)
        text += '"' + key(i) + " c #"
            + QByteArray::number(palette[i] & 0xffffff, 16).rightJustified(6, '0').toUpper()
            + "\",\n";
    for (int y = 0; y < icon.height(); ++y) {
        text += '"';
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb pixel = icon.pixel(x, y);
            text += qAlpha(pixel) ? key(palette.indexOf(pixel)) : QByteArray("..");
        }
        text += y + 1 < icon.height() ? "\",\n" : "\"\n";
    }
    return text + "};\n";
}

template<typename T> void append(QByteArray &bytes, T value)
{
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

// A device-independent bitmap as an .ico holds it: a header of twice the
// image's height, the palette if any, the pixels bottom row first (8 bits,
// indexing the palette, or 32 bits of blue, green, red and alpha), and the
// one-bit mask, set where the pixel is transparent. Rows fill whole 32-bit
// words.
QByteArray bitmap(const QImage &image, const QList<QRgb> &palette)
{
    const int bits = palette.isEmpty() ? 32 : 8;
    const int side = image.width();
    const int pixelRow = (side * bits + 31) / 32 * 4, maskRow = (side + 31) / 32 * 4;
    QByteArray bytes;
    append<quint32>(bytes, 40);
    append<qint32>(bytes, side);
    append<qint32>(bytes, 2 * side);
    append<quint16>(bytes, 1);
    append<quint16>(bytes, bits);
    append<quint32>(bytes, 0);
    append<quint32>(bytes, (pixelRow + maskRow) * side);
    append<qint32>(bytes, 0);
    append<qint32>(bytes, 0);
    append<quint32>(bytes, bits == 8 ? 256 : 0);
    append<quint32>(bytes, 0);
    // The palette's first entry is the black under the mask, as the
    // transparent pixels must be for Windows to show what lies behind.
    if (bits == 8) {
        const QList<QRgb> colours = QList<QRgb> {0} + palette;
        for (int i = 0; i < 256; ++i)
            append<quint32>(bytes, i < colours.size() ? colours[i] & 0xffffff : 0);
    }
    for (int y = side - 1; y >= 0; --y) {
        QByteArray row(pixelRow, 0);
        for (int x = 0; x < side; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (bits == 8)
                row[x] = char(qAlpha(pixel) ? palette.indexOf(pixel) + 1 : 0);
            else
                qToLittleEndian<quint32>(pixel, row.data() + 4 * x);
        }
        bytes += row;
    }
    for (int y = side - 1; y >= 0; --y) {
        QByteArray row(maskRow, 0);
        for (int x = 0; x < side; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = char(row[x / 8] | 0x80 >> x % 8);
        }
        bytes += row;
    }
    return bytes;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The sizes that Windows shows at 100 to 200 % (title bar, task bar, Start
// menu, Explorer), with the window's own 256-colour icon beside the 32
// pixels that Windows prefers on a screen of more colours, and 256 pixels
// as a PNG, which Windows reads from Vista on.
QByteArray ico(const QList<QRgb> &palette)
{
    struct Entry
    {
        int side;
        QByteArray data;
        int bits;
    };
    QList<Entry> entries;
    for (const int side : {16, 20, 24, 32})
        entries << Entry {.side = side, .data = bitmap(drawn(side), {}), .bits = 32};
    entries << Entry {.side = windowIconSize, .data = bitmap(windowIcon(), palette), .bits = 8};
    for (const int side : {40, 48, 64})
        entries << Entry {.side = side, .data = bitmap(drawn(side), {}), .bits = 32};
    entries << Entry {.side = 256, .data = png(drawn(256)), .bits = 32};

    QByteArray bytes;
    append<quint16>(bytes, 0);
    append<quint16>(bytes, 1);
    append<quint16>(bytes, quint16(entries.size()));
    quint32 offset = 6 + 16 * entries.size();
    for (const Entry &entry : entries) {
        // A side of 256 is written as 0, and so are 256 colours.
        bytes.append(char(entry.side % 256)).append(char(entry.side % 256));
        bytes.append(char(0)).append(char(0));
        append<quint16>(bytes, 1);
        append<quint16>(bytes, quint16(entry.bits));
        append<quint32>(bytes, quint32(entry.data.size()));
        append<quint32>(bytes, offset);
        offset += entry.data.size();
    }
    for (const Entry &entry : entries)
        bytes += entry.data;
    return bytes;
}

QString number(double value)
{
    return QString::number(value, 'f', 3);
}

// The picture as a scalable SVG on a side of 32 units: a wedge of each hue
// in steps of a degree, under white that fades out toward the edge, and the
// ring over the wedges' outer ends. The wedges overlap a little and are
// drawn unsmoothed: smoothed, the many thin edges let what lies behind them
// show through; the ring hides their jagged ends.
QByteArray svg()
{
    const double inner = wheel.outerRadius - wheel.ring, wedge = inner + wheel.ring / 2;
    const auto point = [&](double degrees) {
        const double angle = degrees * std::numbers::pi / 180;
        return number(16 + wedge * std::cos(angle)) + u',' + number(16 - wedge * std::sin(angle));
    };
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" "
                                  "height=\"256\" viewBox=\"0 0 32 32\">\n"
                                  "<defs><radialGradient id=\"white\" cx=\"16\" cy=\"16\" r=\"%1\" "
                                  "gradientUnits=\"userSpaceOnUse\">"
                                  "<stop offset=\"0\" stop-color=\"#fff\"/><stop offset=\"1\" "
                                  "stop-color=\"#fff\" stop-opacity=\"0\"/>"
                                  "</radialGradient></defs>\n")
                       .arg(number(inner));
    text += QStringLiteral("<g shape-rendering=\"crispEdges\">\n");
    for (int degree = 0; degree < 360; ++degree) {
        const Colour colour = discColour((degree + 0.5) * std::numbers::pi / 180, 1);
        const QRgb rgb
            = qRgb(int(std::lround(colour.red * 255)), int(std::lround(colour.green * 255)),
                   int(std::lround(colour.blue * 255)));
        text += QStringLiteral("<path d=\"M16,16L%1L%2Z\" fill=\"#%3\"/>\n")
                    .arg(point(degree - 0.25), point(degree + 1.25),
                         QString::number(rgb & 0xffffff, 16).rightJustified(6, u'0'));
    }
    text += QStringLiteral("</g>\n<circle cx=\"16\" cy=\"16\" r=\"%1\" fill=\"url(#white)\"/>\n"
                           "<circle cx=\"16\" cy=\"16\" r=\"%2\" fill=\"none\" stroke=\"#%3\" "
                           "stroke-width=\"%4\"/>\n"
                           "</svg>\n")
                .arg(number(inner), number(wedge),
                     QString::number(wheel.ringColour & 0xffffff, 16).rightJustified(6, u'0'),
                     number(wheel.ring));
    return text.toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    const QString output = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int side = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    const bool sized = output.endsWith(QLatin1String(".png"));
    if (argc != (sized ? 3 : 2) || (sized && side <= 0)) {
        std::fprintf(stderr, "usage: drawicon ICON.png SIDE | WINDOW.xpm | ICON.svg | ICON.ico\n");
        return 2;
    }
    const QImage window = windowIcon();
    QList<QRgb> palette;
    if (!paletteOf(window, palette)) {
        std::fprintf(stderr, "drawicon: the window's icon has %d colours, more than 255\n",
                     int(palette.size()));
        return 1;
    }
    QByteArray bytes;
    // The theme's 32 pixels are the window's own icon, so that the desktop
    // and the window show the same.
    if (sized)
        bytes = png(side == windowIconSize ? window : drawn(side));
    else if (output.endsWith(QLatin1String(".xpm")))
        bytes = xpm(window, palette);
    else if (output.endsWith(QLatin1String(".svg")))
        bytes = svg();
    else
        bytes = ico(palette);
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "drawicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
