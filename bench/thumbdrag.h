#pragma once

class QScrollBar;

// A user's drag of a scroll bar's thumb: a press on the thumb, then mouse
// moves of one pixel each, to one end of the track and back, each followed
// by the repaint it causes. Mouse events rather than setSliderPosition(), so
// that every move also pays for the bar's own hit testing and mapping of the
// pointer to a value, as a real drag does.
class ThumbDrag
{
public:
    explicit ThumbDrag(QScrollBar &bar);
    ~ThumbDrag();
    ThumbDrag(const ThumbDrag &) = delete;
    ThumbDrag &operator=(const ThumbDrag &) = delete;

    void move(int events);

private:
    QScrollBar &m_bar;
    int m_x;
    int m_step = -1;
};
