/*
 * Reads each answer about a bar from the bar itself at the time of asking, so no copy can fall
 * behind it. A value coming in is rounded, checked and clamped here before it reaches the bar's
 * setValueByUser().
 */
#include "accessiblescrollbar.h"

#include "scrollbar.h"

#include <algorithm>
#include <cmath>
#include <limits>

AccessibleScrollBar::AccessibleScrollBar(ScrollBar *bar)
    : QAccessibleWidget(bar, QAccessible::ScrollBar)
{ }

QAccessibleInterface *AccessibleScrollBar::create(const QString &, QObject *object)
{
    auto *bar = qobject_cast<ScrollBar *>(object);
    return bar ? new AccessibleScrollBar(bar) : nullptr;
}

void *AccessibleScrollBar::interface_cast(QAccessible::InterfaceType type)
{
    // Qt reaches the value methods below through this pointer; without it they would go unused.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleScrollBar::text(QAccessible::Text text) const
{
    if (text == QAccessible::Value)
        return QString::number(bar()->Value());
    if (text == QAccessible::Description)
        return bar()->description();
    return QAccessibleWidget::text(text);
}

QVariant AccessibleScrollBar::currentValue() const
{
    return int(bar()->Value());
}

void AccessibleScrollBar::setCurrentValue(const QVariant &value)
{
    // A screen reader passes a double, which may lie anywhere.
    const double wanted = std::round(value.toDouble());
    // std::clamp would let a NaN through, and converting that to qint16 is undefined.
    if (std::isnan(wanted))
        return;
    constexpr double low = std::numeric_limits<qint16>::min();
    constexpr double high = std::numeric_limits<qint16>::max();
    // Clamped while still a double, since the cast is undefined out of range: 40000 becomes 32767.
    bar()->setValueByUser(qint16(std::clamp(wanted, low, high)));
}

QVariant AccessibleScrollBar::maximumValue() const
{
    // With Min 255 and Max 0 this gives 255, and minimumValue() gives 0.
    return int(std::max(bar()->Min(), bar()->Max()));
}

QVariant AccessibleScrollBar::minimumValue() const
{
    return int(std::min(bar()->Min(), bar()->Max()));
}

QVariant AccessibleScrollBar::minimumStepSize() const
{
    return bar()->singleStep();
}

ScrollBar *AccessibleScrollBar::bar() const
{
    return static_cast<ScrollBar *>(widget());
}
