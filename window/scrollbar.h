#pragma once

#include <QScrollBar>

#include <functional>
#include <utility>

// A horizontal scroll bar as the program sees it: a 16-bit Min, Max and
// Value, where Min may exceed Max (then Value falls as the thumb moves right),
// with a step and a page of one, and two events:
//  - Change, after the user moves the bar (an arrow, the track, a key, the
//    wheel, the end of a thumb drag, a screen reader), and when the program
//    assigns a Value different from the one the bar holds, run inside that
//    assignment;
//  - Scroll, while the user drags the thumb, with Value already at the thumb.
// QAbstractSlider's value() is only the thumb's position, 0 at the left end;
// it is not the bar's Value. The bar neither clicks nor jumps to the pointer.
class ScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    ScrollBar(qint16 min, qint16 max, qint16 value, QWidget *parent = nullptr);

    qint16 Min() const { return m_min; }
    qint16 Max() const { return m_max; }
    qint16 Value() const;
    // Fails with a ControlError when value lies outside Min..Max. An error
    // from the Change handler passes through to the caller.
    void setValue(qint16 value);
    // A move by the user through assistive technology: like a key, it raises
    // Change. A value beyond an end moves the bar to that end.
    void setValueByUser(qint16 value);

    // Each returns the handler it replaces, so that another can run it too.
    Handler setChangeHandler(Handler handler)
    {
        return std::exchange(m_change, std::move(handler));
    }
    Handler setScrollHandler(Handler handler)
    {
        return std::exchange(m_scroll, std::move(handler));
    }

    // What assistive technology reads as the bar's description, made when it
    // is read; none unless given. descriptionChanged() tells assistive
    // technology, when any listens, that it reads differently now.
    void setDescription(std::function<QString()> description)
    {
        m_description = std::move(description);
    }
    QString description() const { return m_description ? m_description() : QString(); }
    void descriptionChanged();

protected:
    void sliderChange(SliderChange change) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void positionChanged();

    qint16 m_min;
    qint16 m_max;
    Handler m_change;
    Handler m_scroll;
    std::function<QString()> m_description;
    bool m_assigning = false;
    int m_lastAction = SliderNoAction;
    int m_wheelAngle = 0;
};
