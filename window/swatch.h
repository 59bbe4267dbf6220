#pragma once

#include "colorref.h"

#include <QWidget>

// A flat rectangle whose whole area shows its BackColor, filled as a vector
// shape so that it stays sharp at any scale. It takes no input.
class Swatch : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(ColorRef BackColor READ BackColor WRITE setBackColor NOTIFY backColorChanged)

public:
    explicit Swatch(ColorRef backColor, QWidget *parent = nullptr);

    ColorRef BackColor() const { return m_backColor; }
    void setBackColor(ColorRef color);

signals:
    void backColorChanged(ColorRef color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void repaintIfChanged();

    ColorRef m_backColor;
    // The colour on the screen, or on its way there.
    ColorRef m_shown;
    bool m_checkPending = false;
};
