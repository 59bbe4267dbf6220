#include "label.h"

#include "captionfaces.h"

#include <QAccessible>
#include <QPainter>

Label::Label(const QString &caption, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_alignment(alignment | Qt::AlignTop)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(captionFont());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void Label::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    emit captionChanged(caption);
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), int(m_alignment) | Qt::TextWordWrap, m_caption);
}

QFont Label::captionFont()
{
    QFont font;
    font.setFamilies(captionFaces());
    font.setPointSizeF(9.75);
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // Every caption is plain ASCII, which the face itself holds: without
    // merging, Qt skips asking fontconfig for a list of fallback faces, a
    // sort of every installed font, before the first frame.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}
