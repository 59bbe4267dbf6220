#pragma once

#include <QAccessibleWidget>

class ScrollBar;

// A bar as assistive technology sees it: a scroll bar whose value is its
// Value, where Qt's own interface would give the thumb's position from 0
// (which runs the other way on a falling bar). Its range runs lowest first,
// whichever end is the left one: screen readers speak the value as a share of
// maximum minus minimum, which a falling range made negative.
// A value set through it is a move by the user and raises Change. It sends no
// events of its own: QAbstractSlider announces each move, with the thumb's
// position as its value, but the platform's bridge passes on only that the
// value changed, and a screen reader then asks this interface for it.
class AccessibleScrollBar : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit AccessibleScrollBar(ScrollBar *bar);

    // For QAccessible::installFactory().
    static QAccessibleInterface *create(const QString &className, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text text) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    ScrollBar *bar() const;
};
