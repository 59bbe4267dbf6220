#pragma once

#include "controlarray.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

class Label;
class ScrollBar;
class Swatch;
struct ControlLayout;

// The program's one window. It builds its 35 controls from the layout table,
// raises Load (Form_Load) just before it is first shown, and routes the bars'
// Change and Scroll events to the panels' handlers. It keeps no colour
// state of its own: the bars' Values are the only store of the colour values.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

    void setVisible(bool visible) override;

    // Every element exists for the window's whole life.
    ControlArray<ScrollBar> ScrollRGB {"ScrollRGB"};
    ControlArray<Swatch> RGBpic {"RGBpic"};
    ControlArray<Label> LabelRGB {"LabelRGB"};
    ControlArray<ScrollBar> ScrollCMYK {"ScrollCMYK"};
    ControlArray<Swatch> CMYKpic {"CMYKpic"};
    ControlArray<Label> LabelCMYK {"LabelCMYK"};

protected:
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place(const ControlLayout &layout);
    void centreOnScreen(QSize outerSize);
    void Form_Load();

    // The panels: their handlers and refresh routines.
    void ScrollRGB_Change(qint16 Index);
    void ScrollRGB_Scroll(qint16 Index);
    void RefreshRGBSwatches();
    void RefreshRGBText();
    void ScrollCMYK_Change(qint16 Index);
    void ScrollCMYK_Scroll(qint16 Index);
    void RefreshCMYK();

    bool m_loaded = false;
    // Where the program put the frame's top-left corner, and whether the
    // window's place is settled: by centring its frame, or by anyone else.
    QPoint m_openingPosition;
    bool m_placed = false;
    // Grants of maximize or full screen, each soon after the last.
    int m_grantsInARow = 0;
    QElapsedTimer m_sinceLastGrant;
};
