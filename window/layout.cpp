/*
 * Builds the constant table from which Form1's constructor creates its controls, with one helper
 * per kind of control filling the fields that kind does not use. The constructor sorts the rows by
 * tabIndex before placing them, so their order here has no effect, but a repeated tabIndex would
 * leave the focus order undefined. Form1 divides lengths by 15 in whole numbers, 450 twips giving
 * 30 pixels, so one that is no multiple of 15 would lose its fraction. A row removed without
 * lowering the count of 35 would leave a zeroed entry, which place() would take for another
 * ScrollRGB(0).
 */
#include "layout.h"

namespace {

using enum ControlArrayId;

// A min above max makes Value fall as the thumb moves right: with 255, 0 and 254 the bar starts at
// position |254 - 255| = 1 of 255. The value must lie between the two ends, whichever is larger,
// or ScrollBar's constructor throws.
constexpr ControlLayout bar(ControlArrayId array, qint16 index, int left, int top, int width,
                            int height, int tabIndex, qint16 min, qint16 max, qint16 value,
                            const char *name)
{
    return {array, index, left,  top, width, height,        tabIndex,
            min,   max,   value, 0,   "",    Qt::AlignLeft, name};
}

// The row is filled by position, so the empty caption and its alignment have to be there for the
// name to land in accessibleName. A change to the order of ControlLayout's fields must be followed
// in all three helpers.
constexpr ControlLayout swatch(ControlArrayId array, qint16 index, int left, int top, int width,
                               int height, int tabIndex, ColorRef backColor, const char *name)
{
    return {array, index, left, top,       width, height,        tabIndex,
            0,     0,     0,    backColor, "",    Qt::AlignLeft, name};
}

// A row that gives no alignment is centred here, though the struct's own default is left. The
// table keeps the caption's pointer, not its text, so it must be a literal or live as long as the
// program.
constexpr ControlLayout label(ControlArrayId array, qint16 index, int left, int top, int width,
                              int height, int tabIndex, const char *caption,
                              Qt::Alignment alignment = Qt::AlignHCenter)
{
    return {array, index, left, top, width, height, tabIndex, 0, 0, 0, 0, caption, alignment};
}

} // namespace

// clang-format off
const std::array<ControlLayout, 35> formLayout = {
    //         array       index  left   top   width height tab  min  max  value  name
    bar(ScrollRGB,   0,     450, 3360, 2445,  315,   3,   0, 255,   0, "Red"),
    bar(ScrollRGB,   1,    3180, 3360, 2445,  315,   4,   0, 255,   0, "Green"),
    bar(ScrollRGB,   2,    5910, 3360, 2445,  315,   5,   0, 255,   0, "Blue"),
    bar(ScrollCMYK,  0,     450, 7110, 1950,  315,  19, 255,   0, 254, "Cyan"),
    bar(ScrollCMYK,  1,    2715, 7140, 1950,  315,  18, 255,   0, 254, "Magenta"),
    bar(ScrollCMYK,  2,    4995, 7170, 1950,  315,  17, 255,   0, 254, "Yellow"),
    bar(ScrollCMYK,  3,    7260, 7170, 1950,  315,  31,   0, 255,   0, "Black"),

    //         array       index  left   top   width height tab  BackColor         name
    swatch(RGBpic,   0,     450,  510, 2445, 2445,   0, RGB(255, 0, 0),   "Red channel"),
    swatch(RGBpic,   1,    3180,  510, 2445, 2445,   1, RGB(0, 255, 0),   "Green channel"),
    swatch(RGBpic,   2,    5910,  510, 2445, 2445,   2, RGB(0, 0, 255),   "Blue channel"),
    swatch(RGBpic,   3,    9210,  510, 2445, 2445,   9, RGB(0, 0, 255),   "RGB colour"),
    swatch(CMYKpic,  0,     450, 4620, 1950, 1950,  22, RGB(0, 192, 192), "Cyan ink"),
    swatch(CMYKpic,  1,    2700, 4620, 1950, 1950,  21, RGB(0, 255, 0),   "Magenta ink"),
    swatch(CMYKpic,  2,    4950, 4620, 1950, 1950,  20, RGB(0, 0, 255),   "Yellow ink"),
    swatch(CMYKpic,  3,    7200, 4620, 1950, 1950,  16, RGB(0, 0, 0),     "Black ink"),
    swatch(CMYKpic,  4,    9690, 4620, 1950, 1950,  32, RGB(0, 0, 255),   "CMYK colour"),

    //         array       index  left   top   width height tab  Caption  alignment
    label(LabelRGB,   0,   1230, 3030,  975,  315,   6, ""),
    label(LabelRGB,   1,   3990, 3030,  975,  315,   7, ""),
    label(LabelRGB,   2,   6630, 3030,  975,  315,   8, ""),
    label(LabelRGB,   3,   9210, 3090, 2475,  315,  10, "", Qt::AlignLeft),
    label(LabelRGB,   4,   9810, 3420, 1605,  315,  11, "", Qt::AlignLeft),
    label(LabelRGB,   5,   1200,  150,  975,  315,  12, "RED"),
    label(LabelRGB,   6,   3960,  150,  975,  315,  13, "GREEN"),
    label(LabelRGB,   7,   6660,  150,  975,  315,  14, "BLUE"),
    label(LabelRGB,   8,   9960,  150,  975,  315,  15, "RGB"),
    label(LabelRGB,   9,   7200, 4260, 1950,  315,  23, "BLACK"),
    label(LabelRGB,  10,   4950, 4260, 1950,  315,  24, "YELLOW"),
    label(LabelRGB,  11,   2700, 4260, 1950,  315,  25, "MAGENTA"),
    label(LabelRGB,  12,    450, 4260, 1950,  315,  26, "CYAN"),
    label(LabelRGB,  18,   9690, 4230, 1950,  315,  33, "CMYK"),
    label(LabelCMYK,  0,    930, 6660,  975,  315,  30, ""),
    label(LabelCMYK,  1,   3165, 6660,  975,  315,  29, ""),
    label(LabelCMYK,  2,   5415, 6660,  975,  315,  28, ""),
    label(LabelCMYK,  3,   7650, 6690,  975,  315,  34, ""),
    label(LabelCMYK,  4,   9720, 6780, 1965,  495,  27, "", Qt::AlignLeft),
};
// clang-format on
