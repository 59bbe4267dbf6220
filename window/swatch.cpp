#include "swatch.h"

#include <QPainter>

Swatch::Swatch(ColorRef backColor, QWidget *parent) : QWidget(parent), m_backColor(backColor)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Swatch::setBackColor(ColorRef color)
{
    if (color == m_backColor)
        return;
    m_backColor = color;
    update();
    emit backColorChanged(color);
}

void Swatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(redOf(m_backColor), greenOf(m_backColor), blueOf(m_backColor)));
}
