// The RGB panel: three bars for red, green and blue, a swatch of each channel
// alone and of their mix, each value in decimal, and two text lines.

#include "form1.h"
#include "label.h"
#include "scrollbar.h"
#include "swatch.h"

void Form1::ScrollRGB_Change(qint16)
{
    RefreshRGBSwatches();
    RefreshRGBText();
}

void Form1::ScrollRGB_Scroll(qint16)
{
    RefreshRGBSwatches();
    RefreshRGBText();
}

void Form1::RefreshRGBSwatches()
{
    const qint16 red = ScrollRGB(0).Value();
    const qint16 green = ScrollRGB(1).Value();
    const qint16 blue = ScrollRGB(2).Value();

    RGBpic(0).setBackColor(RGB(red, 0, 0));
    RGBpic(1).setBackColor(RGB(0, green, 0));
    RGBpic(2).setBackColor(RGB(0, 0, blue));
    RGBpic(3).setBackColor(RGB(red, green, blue));
    LabelRGB(0).setCaption(QString::number(red));
    LabelRGB(1).setCaption(QString::number(green));
    LabelRGB(2).setCaption(QString::number(blue));
}

// "RGB: 10 128 255 " and "A   80   FF ": no padding, so the columns of the
// second line shift as a value crosses 16. Both end in one space.
void Form1::RefreshRGBText()
{
    const qint16 red = ScrollRGB(0).Value();
    const qint16 green = ScrollRGB(1).Value();
    const qint16 blue = ScrollRGB(2).Value();

    const auto hex = [](qint16 value) { return QString::number(value, 16).toUpper(); };
    LabelRGB(3).setCaption(QLatin1String("RGB: ") + QString::number(red) + QLatin1Char(' ')
                           + QString::number(green) + QLatin1Char(' ') + QString::number(blue)
                           + QLatin1Char(' '));
    LabelRGB(4).setCaption(hex(red) + QLatin1String("   ") + hex(green) + QLatin1String("   ")
                           + hex(blue) + QLatin1Char(' '));
}
