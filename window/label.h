#pragma once

#include <QLabel>

// A label of the window: plain text in the labels' shared bold face, over a
// white BackColor, aligned to the top, wrapping a text wider than itself at
// its spaces. It never takes the focus and never changes its size.
class Label : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY captionChanged)

public:
    Label(const QString &caption, Qt::Alignment alignment, QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption);

    // "MS Sans Serif" 9.75 pt bold; where that face is missing, Liberation
    // Sans, whose widths match the fonts that the layout was made for.
    static QFont captionFont();

signals:
    void captionChanged(const QString &caption);
};
