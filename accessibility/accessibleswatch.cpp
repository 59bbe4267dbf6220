/*
 * Composes a swatch's name on request from the widget's accessibleName and the three channels of
 * its BackColor; other texts come from QAccessibleWidget.
 */
#include "accessibleswatch.h"

#include "swatch.h"

AccessibleSwatch::AccessibleSwatch(Swatch *swatch) : QAccessibleWidget(swatch, QAccessible::Graphic)
{ }

QAccessibleInterface *AccessibleSwatch::create(const QString &, QObject *object)
{
    auto *swatch = qobject_cast<Swatch *>(object);
    return swatch ? new AccessibleSwatch(swatch) : nullptr;
}

QString AccessibleSwatch::text(QAccessible::Text text) const
{
    if (text != QAccessible::Name)
        return QAccessibleWidget::text(text);
    const ColorRef color = static_cast<Swatch *>(widget())->BackColor();
    // An accessibleName of "Mix" with channels 255, 0 and 128 gives "Mix 255, 0, 128".
    return QStringLiteral("%1 %2, %3, %4")
        .arg(widget()->accessibleName())
        .arg(redOf(color))
        .arg(greenOf(color))
        .arg(blueOf(color));
}
