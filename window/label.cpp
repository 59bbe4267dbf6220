#include "label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

// What a QLabel tells assistive tools: static text named by its caption.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(Label *label) : QAccessibleWidget(label, QAccessible::StaticText) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Label *>(widget())->Caption();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *labelAccessible(const QString &, QObject *object)
{
    auto *label = qobject_cast<Label *>(object);
    return label ? new LabelAccessible(label) : nullptr;
}

} // namespace

Label::Label(const QString &caption, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_alignment(alignment | Qt::AlignTop)
{
    // Installing it again, for each further label, changes nothing.
    QAccessible::installFactory(labelAccessible);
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
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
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
