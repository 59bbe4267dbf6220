#pragma once

#include "oracle.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <array>

// What a user must see in the window, written down independently of the
// program: where each of its controls stands in the client area at 96 dpi,
// and which colour each swatch shows for a state of the seven bars.

struct NamedRect
{
    const char *name;
    QRect rect;
};

inline constexpr char windowTitle[] = "Colour Explorer";
inline constexpr QSize clientSize(804, 524);

inline const std::array<NamedRect, 9> swatches = {{
    {"RGBpic(0)", QRect(30, 34, 163, 163)},
    {"RGBpic(1)", QRect(212, 34, 163, 163)},
    {"RGBpic(2)", QRect(394, 34, 163, 163)},
    {"RGBpic(3)", QRect(614, 34, 163, 163)},
    {"CMYKpic(0)", QRect(30, 308, 130, 130)},
    {"CMYKpic(1)", QRect(180, 308, 130, 130)},
    {"CMYKpic(2)", QRect(330, 308, 130, 130)},
    {"CMYKpic(3)", QRect(480, 308, 130, 130)},
    {"CMYKpic(4)", QRect(646, 308, 130, 130)},
}};

struct BarPlace
{
    const char *name;
    QRect rect;
    int min, max;
};

inline const std::array<BarPlace, 7> bars = {{
    {"ScrollRGB(0)", QRect(30, 224, 163, 21), 0, 255},
    {"ScrollRGB(1)", QRect(212, 224, 163, 21), 0, 255},
    {"ScrollRGB(2)", QRect(394, 224, 163, 21), 0, 255},
    {"ScrollCMYK(0)", QRect(30, 474, 130, 21), 255, 0},
    {"ScrollCMYK(1)", QRect(181, 476, 130, 21), 255, 0},
    {"ScrollCMYK(2)", QRect(333, 478, 130, 21), 255, 0},
    {"ScrollCMYK(3)", QRect(484, 478, 130, 21), 0, 255},
}};

inline const std::array<NamedRect, 19> labels = {{
    // The RGB panel's numbers and its two text lines.
    {"LabelRGB(0)", QRect(82, 202, 65, 21)},
    {"LabelRGB(1)", QRect(266, 202, 65, 21)},
    {"LabelRGB(2)", QRect(442, 202, 65, 21)},
    {"LabelRGB(3)", QRect(614, 206, 165, 21)},
    {"LabelRGB(4)", QRect(654, 228, 107, 21)},
    // The headings.
    {"LabelRGB(5)", QRect(80, 10, 65, 21)},
    {"LabelRGB(6)", QRect(264, 10, 65, 21)},
    {"LabelRGB(7)", QRect(444, 10, 65, 21)},
    {"LabelRGB(8)", QRect(664, 10, 65, 21)},
    {"LabelRGB(9)", QRect(480, 284, 130, 21)},
    {"LabelRGB(10)", QRect(330, 284, 130, 21)},
    {"LabelRGB(11)", QRect(180, 284, 130, 21)},
    {"LabelRGB(12)", QRect(30, 284, 130, 21)},
    {"LabelRGB(18)", QRect(646, 282, 130, 21)},
    // The CMYK panel's percentages and its value line.
    {"LabelCMYK(0)", QRect(62, 444, 65, 21)},
    {"LabelCMYK(1)", QRect(211, 444, 65, 21)},
    {"LabelCMYK(2)", QRect(361, 444, 65, 21)},
    {"LabelCMYK(3)", QRect(510, 446, 65, 21)},
    {"LabelCMYK(4)", QRect(648, 452, 131, 33)},
}};

// The Values of the bars in the order of `bars`.
using BarValues = std::array<int, 7>;
inline constexpr BarValues startUpValues = {255, 255, 255, 0, 0, 0, 0};

inline BarValues startUpWith(int bar, int value)
{
    BarValues values = startUpValues;
    values[size_t(bar)] = value;
    return values;
}

// In the order of `swatches`.
inline std::array<QColor, 9> swatchColours(const BarValues &values)
{
    const auto [red, green, blue, cyan, magenta, yellow, black] = values;
    const std::array<QColor, 4> rgb = oracle::rgbSwatches(red, green, blue);
    const std::array<QColor, 5> cmyk = oracle::cmykSwatches(cyan, magenta, yellow, black);
    std::array<QColor, 9> colours;
    std::ranges::copy(cmyk, std::ranges::copy(rgb, colours.begin()).out);
    return colours;
}

// A rectangle of the client area in device pixels at a scale, rounded as Qt
// rounds a widget's edges.
inline QRect deviceRect(const QRect &rect, qreal scale)
{
    return QRect(
        QPoint(qRound(rect.left() * scale), qRound(rect.top() * scale)),
        QPoint(qRound((rect.right() + 1) * scale) - 1, qRound((rect.bottom() + 1) * scale) - 1));
}

// "RGBpic(0) #ff0000" for each swatch, so that a failed comparison reads well.
inline QStringList describe(const std::array<QColor, 9> &colours)
{
    QStringList lines;
    for (size_t i = 0; i < swatches.size(); ++i)
        lines << QLatin1String(swatches[i].name) + QLatin1Char(' ') + colours[i].name();
    return lines;
}

inline QStringList expectedSwatches(const BarValues &values)
{
    return describe(swatchColours(values));
}

// The colour at the centre of each swatch in a picture of the client area.
inline QStringList shownSwatches(const QImage &image, qreal scale = 1.0)
{
    std::array<QColor, 9> colours;
    for (size_t i = 0; i < swatches.size(); ++i) {
        const QPoint centre = deviceRect(swatches[i].rect, scale).center();
        colours[i] = image.valid(centre) ? image.pixelColor(centre) : QColor();
    }
    return describe(colours);
}
