#include "swatch.h"

#include "accessibleswatch.h"

#include <QAccessible>
#include <QPainter>

Swatch::Swatch(ColorRef backColor, QWidget *parent) : QWidget(parent), m_backColor(backColor)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Installing it again, for each further swatch, changes nothing.
    QAccessible::installFactory(&AccessibleSwatch::create);
}

void Swatch::setBackColor(ColorRef color)
{
    if (color == m_backColor)
        return;
    m_backColor = color;
    update();
    emit backColorChanged(color);
    // The colour is also the swatch's accessible description. Asking whether
    // anyone listens keeps a drag from building an interface for nothing.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void Swatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(redOf(m_backColor), greenOf(m_backColor), blueOf(m_backColor)));
}
