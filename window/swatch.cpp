#include "swatch.h"

#include <QAccessible>
#include <QPainter>

Swatch::Swatch(ColorRef backColor, QWidget *parent)
    : QWidget(parent), m_backColor(backColor), m_shown(backColor)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Swatch::setBackColor(ColorRef color)
{
    if (color == m_backColor)
        return;
    m_backColor = color;
    emit backColorChanged(color);
    // Whether to repaint is decided once the handler that wrote the colour
    // has returned: the CMYK panel writes each ink swatch a pure ink before
    // its tint, and a swatch that ends the event as it began needs no
    // repaint. The check is a posted call of normal priority, so it runs
    // before the low-priority update request of the same event is served.
    if (!m_checkPending) {
        m_checkPending = true;
        QMetaObject::invokeMethod(this, &Swatch::repaintIfChanged, Qt::QueuedConnection);
    }
}

void Swatch::repaintIfChanged()
{
    m_checkPending = false;
    if (m_backColor == m_shown)
        return;
    m_shown = m_backColor;
    update();
    // The colour is also part of the swatch's accessible name. Asking whether
    // anyone listens keeps a drag from building an interface for nothing.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void Swatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(redOf(m_backColor), greenOf(m_backColor), blueOf(m_backColor)));
}
