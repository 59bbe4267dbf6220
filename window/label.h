#pragma once

#include <QWidget>

// A label of the window: plain text in the labels' shared bold face, over a
// white BackColor, aligned to the top, wrapping a text wider than itself at
// its spaces. It never takes the focus and never changes its size. Assistive
// tools read its Caption as its name.
//
// Painted by itself rather than by QLabel, whose style and frame make each
// repaint dearer: the labels' repaints are most of what following a dragged
// thumb costs (docs/benchmarks.md).
class Label : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY captionChanged)

public:
    Label(const QString &caption, Qt::Alignment alignment, QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    // A caption equal to the one shown changes nothing on the screen.
    void setCaption(const QString &caption);

    // Left or centred, always at the top; the text wraps at its spaces.
    Qt::Alignment alignment() const { return m_alignment; }

    // "MS Sans Serif" 9.75 pt bold; where that face is missing, a stand-in
    // whose widths match the fonts that the layout was made for
    // (captionFaces()).
    static QFont captionFont();

signals:
    void captionChanged(const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    Qt::Alignment m_alignment;
};
