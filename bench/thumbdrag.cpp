#include "thumbdrag.h"

#include "scrollbarinput.h"

#include <QApplication>

ThumbDrag::ThumbDrag(QScrollBar &bar)
    : m_bar(bar), m_x(centreOf(bar, QStyle::SC_ScrollBarSlider).x())
{
    QTest::mousePress(&m_bar, Qt::LeftButton, {}, QPoint(m_x, m_bar.height() / 2));
}

ThumbDrag::~ThumbDrag()
{
    QTest::mouseRelease(&m_bar, Qt::LeftButton, {}, QPoint(m_x, m_bar.height() / 2));
    QCoreApplication::processEvents();
}

void ThumbDrag::move(int events)
{
    for (int event = 0; event < events; ++event) {
        if (m_bar.sliderPosition() == m_bar.minimum())
            m_step = 1;
        else if (m_bar.sliderPosition() == m_bar.maximum())
            m_step = -1;
        m_x += m_step;
        QTest::mouseMove(&m_bar, QPoint(m_x, m_bar.height() / 2));
        // The update request that the move posted (the repaint and the
        // flush), and whatever the window system answered.
        QCoreApplication::processEvents();
    }
}
