#pragma once

#include "form1.h"
#include "label.h"
#include "scrollbar.h"
#include "swatch.h"

#include <QStringList>
#include <QTest>

// Reads the window's outputs in the form the oracle writes them, and moves
// its bars with keys, as a user at the keyboard would.
namespace formdriver {

inline QString colourOf(const Swatch &swatch)
{
    const ColorRef c = swatch.BackColor();
    return QStringLiteral("(%1, %2, %3)").arg(redOf(c)).arg(greenOf(c)).arg(blueOf(c));
}

template<class Control> QString entry(const ControlArray<Control> &array, qint16 index)
{
    QString content;
    if constexpr (std::is_same_v<Control, Swatch>)
        content = colourOf(array(index));
    else
        content = array(index).Caption();
    return QStringLiteral("%1(%2)=").arg(QLatin1String(array.name())).arg(index) + content;
}

inline QStringList rgbOutputs(const Form1 &form)
{
    QStringList outputs;
    for (qint16 i = 0; i <= 3; ++i)
        outputs << entry(form.RGBpic, i);
    for (qint16 i = 0; i <= 4; ++i)
        outputs << entry(form.LabelRGB, i);
    return outputs;
}

inline QStringList cmykOutputs(const Form1 &form)
{
    QStringList outputs;
    for (qint16 i = 0; i <= 4; ++i)
        outputs << entry(form.CMYKpic, i);
    for (qint16 i = 0; i <= 4; ++i)
        outputs << entry(form.LabelCMYK, i);
    return outputs;
}

inline QList<qint16> barValues(const Form1 &form)
{
    return {form.ScrollRGB(0).Value(),  form.ScrollRGB(1).Value(),  form.ScrollRGB(2).Value(),
            form.ScrollCMYK(0).Value(), form.ScrollCMYK(1).Value(), form.ScrollCMYK(2).Value(),
            form.ScrollCMYK(3).Value()};
}

// Home, then Right until the bar holds value: the way to any value from the
// keyboard, whichever way the bar runs.
inline void moveWithKeys(ScrollBar &bar, qint16 value)
{
    QTest::keyClick(&bar, Qt::Key_Home);
    while (bar.Value() != value) {
        const qint16 before = bar.Value();
        QTest::keyClick(&bar, Qt::Key_Right);
        if (bar.Value() == before)
            QFAIL("the bar does not reach the value");
    }
}

} // namespace formdriver
