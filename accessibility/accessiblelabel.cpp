/*
 * Reads a label's name from its Caption at each request and leaves the other texts to
 * QAccessibleWidget; an object that is no Label gets a null interface.
 */
#include "accessiblelabel.h"

#include "label.h"

AccessibleLabel::AccessibleLabel(Label *label) : QAccessibleWidget(label, QAccessible::StaticText)
{ }

QAccessibleInterface *AccessibleLabel::create(const QString &, QObject *object)
{
    auto *label = qobject_cast<Label *>(object);
    return label ? new AccessibleLabel(label) : nullptr;
}

QString AccessibleLabel::text(QAccessible::Text text) const
{
    if (text == QAccessible::Name)
        return static_cast<const Label *>(widget())->Caption();
    return QAccessibleWidget::text(text);
}
