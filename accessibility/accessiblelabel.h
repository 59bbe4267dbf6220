#pragma once

#include <QAccessibleWidget>

class Label;

// A label as assistive technology sees it, as it would see a QLabel: static
// text named by its Caption. It sends no events of its own: the label
// announces a new caption itself.
class AccessibleLabel : public QAccessibleWidget
{
public:
    explicit AccessibleLabel(Label *label);

    // For QAccessible::installFactory().
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QString text(QAccessible::Text text) const override;
};
