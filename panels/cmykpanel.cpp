// The CMYK panel: four ink bars, a swatch of each ink, each ink's amount as a
// percentage, a swatch of the mix and a line of four numbers from the mix.
//
// On the cyan, magenta and yellow bars Value is the light that the ink lets
// through (255 no ink, 0 full ink); on the black bar it is the ink itself.

#include "form1.h"
#include "label.h"
#include "scrollbar.h"
#include "swatch.h"

#include <algorithm>
#include <cmath>

namespace {

QString percentText(double percent)
{
    return QString::number(int(percent)) + QLatin1Char('%');
}

} // namespace

void Form1::ScrollCMYK_Change(qint16)
{
    RefreshCMYK();
}

void Form1::ScrollCMYK_Scroll(qint16)
{
    RefreshCMYK();
}

void Form1::RefreshCMYK()
{
    const qint16 Vc = ScrollCMYK(0).Value();
    const qint16 Vm = ScrollCMYK(1).Value();
    const qint16 Vy = ScrollCMYK(2).Value();
    const qint16 Vk = ScrollCMYK(3).Value();

    // Pure inks, then their tints: a swatch repaints only for the colour it ends the run with.
    CMYKpic(0).setBackColor(RGB(0, 255, 255));
    CMYKpic(1).setBackColor(RGB(255, 0, 255));
    CMYKpic(2).setBackColor(RGB(255, 255, 0));
    CMYKpic(3).setBackColor(RGB(0, 0, 0));

    CMYKpic(0).setBackColor(RGB(Vc, 255, 255));
    CMYKpic(1).setBackColor(RGB(255, Vm, 255));
    CMYKpic(2).setBackColor(RGB(255, 255, Vy));

    // Cyan, magenta and yellow show 100 less the light share rounded down, so
    // their ink share rounds up; black shows its ink share rounded down.
    LabelCMYK(0).setCaption(percentText(100.0 - std::floor(double(Vc) / 255.0 * 100.0)));
    LabelCMYK(1).setCaption(percentText(100.0 - std::floor(double(Vm) / 255.0 * 100.0)));
    LabelCMYK(2).setCaption(percentText(100.0 - std::floor(double(Vy) / 255.0 * 100.0)));
    LabelCMYK(3).setCaption(percentText(std::floor(double(Vk) / 255.0 * 100.0)));

    // The mix is lifted by 50 before the black ink takes its share.
    const qint16 D = qint16(Vk - 50);
    const qint16 r = std::max<qint16>(0, qint16(Vc - D));
    const qint16 g = std::max<qint16>(0, qint16(Vm - D));
    const qint16 b = std::max<qint16>(0, qint16(Vy - D));
    CMYKpic(4).setBackColor(RGB(r, g, b));

    const QLatin1String gap("  ");
    LabelCMYK(4).setCaption(QString::number(100 - r) + gap + QString::number(100 - g) + gap
                            + QString::number(100 - b) + gap + QString::number(D));
}
