#include "label.h"

Label::Label(const QString &caption, Qt::Alignment alignment, QWidget *parent)
    : QLabel(caption, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(alignment | Qt::AlignTop);
    setWordWrap(true);
    setFont(captionFont());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

QFont Label::captionFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans") });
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
