#pragma once

#include <QAccessibleWidget>

class Swatch;

// A swatch as assistive technology sees it: a graphic named by what it shows
// and its BackColor as "red, green, blue" in decimal ("CMYK colour 50, 50,
// 50"). The colour is part of the name because a screen reader's review of
// the window reads graphics by their names alone. The name is made when asked
// for, not on every change of colour.
class AccessibleSwatch : public QAccessibleWidget
{
public:
    explicit AccessibleSwatch(Swatch *swatch);

    // For QAccessible::installFactory().
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QString text(QAccessible::Text text) const override;
};
