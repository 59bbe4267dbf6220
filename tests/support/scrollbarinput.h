#pragma once

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

// Where a user clicks on a scroll bar: the centre of one of its parts as the
// bar's own style lays it out.
inline QPoint centreOf(const QScrollBar &bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    if (bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar).center();
}

inline void clickPart(QScrollBar &bar, QStyle::SubControl part,
                      Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(&bar, button, {}, centreOf(bar, part));
}

// Presses the thumb, moves it by the given pixel offsets one after another,
// and lets go.
inline void dragThumb(QScrollBar &bar, const QList<int> &moves)
{
    QPoint at = centreOf(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(&bar, Qt::LeftButton, {}, at);
    for (int dx : moves) {
        at.rx() += dx;
        QTest::mouseMove(&bar, at);
    }
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
}
