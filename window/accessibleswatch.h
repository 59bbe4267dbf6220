#pragma once

#include <QAccessibleWidget>

class Swatch;

// A swatch as assistive technology sees it: a graphic whose description is
// its BackColor as "red, green, blue" in decimal. The description is made
// when asked for, not on every change of colour.
class AccessibleSwatch : public QAccessibleWidget
{
public:
    explicit AccessibleSwatch(Swatch *swatch);

    // For QAccessible::installFactory().
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QString text(QAccessible::Text text) const override;
};
