#pragma once

#include "colorref.h"

#include <Qt>

#include <array>

// Where each of the window's 35 controls stands and what it holds when the
// window is created. Positions and sizes are in twips from the top-left corner
// of the client area: 1440 to the inch, so 15 to a pixel at 96 dpi.
enum class ControlArrayId { ScrollRGB, RGBpic, LabelRGB, ScrollCMYK, CMYKpic, LabelCMYK };

struct ControlLayout
{
    ControlArrayId array;
    qint16 index;
    int left, top, width, height;
    int tabIndex;
    // Scroll bars only.
    qint16 min = 0, max = 0, value = 0;
    // Swatches only.
    ColorRef backColor = 0;
    // Labels only.
    const char *caption = "";
    Qt::Alignment alignment = Qt::AlignLeft;
    // Bars and swatches: what a screen reader calls the control. A label's
    // name is its caption.
    const char *accessibleName = "";
};

constexpr int twipsPerPixel = 15;
constexpr int clientWidthTwips = 12060;
constexpr int clientHeightTwips = 7860;

extern const std::array<ControlLayout, 35> formLayout;
