#pragma once

#include <QColor>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

// What the panels must show for given bar values, worked out apart from the
// panels: integer arithmetic and printf formatting. Entries read
// "control=content", a colour as "(red, green, blue)".
namespace oracle {

// A swatch's colour from three channels, each held to 0..255.
inline QColor colour(int red, int green, int blue)
{
    const auto channel = [](int value) { return std::clamp(value, 0, 255); };
    return QColor(channel(red), channel(green), channel(blue));
}

inline QString colourText(const QColor &swatch)
{
    return QStringLiteral("(%1, %2, %3)").arg(swatch.red()).arg(swatch.green()).arg(swatch.blue());
}

inline QString format(const char *pattern, int a, int b, int c, int d = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return QString::fromLatin1(text);
}

// RGBpic(0) to RGBpic(3): each channel alone, then the three mixed.
inline std::array<QColor, 4> rgbSwatches(int red, int green, int blue)
{
    return {colour(red, 0, 0), colour(0, green, 0), colour(0, 0, blue), colour(red, green, blue)};
}

inline QStringList rgb(int red, int green, int blue)
{
    const std::array<QColor, 4> colours = rgbSwatches(red, green, blue);
    return {
        QLatin1String("RGBpic(0)=") + colourText(colours[0]),
        QLatin1String("RGBpic(1)=") + colourText(colours[1]),
        QLatin1String("RGBpic(2)=") + colourText(colours[2]),
        QLatin1String("RGBpic(3)=") + colourText(colours[3]),
        QLatin1String("LabelRGB(0)=") + QString::number(red),
        QLatin1String("LabelRGB(1)=") + QString::number(green),
        QLatin1String("LabelRGB(2)=") + QString::number(blue),
        QLatin1String("LabelRGB(3)=") + format("RGB: %d %d %d ", red, green, blue),
        QLatin1String("LabelRGB(4)=") + format("%X   %X   %X ", red, green, blue),
    };
}

// Ink share of a bar value, rounded down.
inline int share(int value)
{
    return 100 * value / 255;
}

// A channel of the mix before the cap at 255: black ink darkens the light
// that the other ink lets through, lifted by 50.
inline int mixed(int light, int black)
{
    return std::max(0, light - black + 50);
}

// CMYKpic(0) to CMYKpic(4): each ink tinted by its bar, black always solid,
// then the mix.
inline std::array<QColor, 5> cmykSwatches(int cyan, int magenta, int yellow, int black)
{
    return {colour(cyan, 255, 255), colour(255, magenta, 255), colour(255, 255, yellow),
            colour(0, 0, 0),
            colour(mixed(cyan, black), mixed(magenta, black), mixed(yellow, black))};
}

inline QStringList cmyk(int cyan, int magenta, int yellow, int black)
{
    const std::array<QColor, 5> colours = cmykSwatches(cyan, magenta, yellow, black);
    const int r = mixed(cyan, black), g = mixed(magenta, black), b = mixed(yellow, black);
    return {
        QLatin1String("CMYKpic(0)=") + colourText(colours[0]),
        QLatin1String("CMYKpic(1)=") + colourText(colours[1]),
        QLatin1String("CMYKpic(2)=") + colourText(colours[2]),
        QLatin1String("CMYKpic(3)=") + colourText(colours[3]),
        QLatin1String("CMYKpic(4)=") + colourText(colours[4]),
        QLatin1String("LabelCMYK(0)=") + format("%d%%", 100 - share(cyan), 0, 0),
        QLatin1String("LabelCMYK(1)=") + format("%d%%", 100 - share(magenta), 0, 0),
        QLatin1String("LabelCMYK(2)=") + format("%d%%", 100 - share(yellow), 0, 0),
        QLatin1String("LabelCMYK(3)=") + format("%d%%", share(black), 0, 0),
        QLatin1String("LabelCMYK(4)=")
            + format("%d  %d  %d  %d", 100 - r, 100 - g, 100 - b, black - 50),
    };
}

} // namespace oracle
