#pragma once

#include <QtGlobal>

#include <algorithm>

// A colour as every BackColor holds it: 0x00BBGGRR, red in the low byte.
using ColorRef = quint32;

// Builds a ColorRef from red, green and blue. A channel above 255 counts as
// 255; a negative one, which no caller passes, counts as 0.
constexpr ColorRef RGB(qint16 red, qint16 green, qint16 blue)
{
    constexpr auto channel
        = [](qint16 value) { return ColorRef(std::clamp<qint16>(value, 0, 255)); };
    return channel(red) + 256 * channel(green) + 65536 * channel(blue);
}

constexpr int redOf(ColorRef color)
{
    return int(color & 0xFF);
}
constexpr int greenOf(ColorRef color)
{
    return int((color >> 8) & 0xFF);
}
constexpr int blueOf(ColorRef color)
{
    return int((color >> 16) & 0xFF);
}
