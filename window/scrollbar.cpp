#include "scrollbar.h"

#include "controlerror.h"
#include "uncaughterror.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int focusFrameWidth = 2;

// One of the bar's buttons, flat: sunken while held down. The frame is the
// dark fill left showing around the face, which costs less than a stroked
// outline.
void drawFlatButton(QPainter *painter, const QRect &rect, const QPalette &palette, bool down)
{
    painter->fillRect(rect, palette.color(QPalette::Dark));
    painter->fillRect(rect.adjusted(1, 1, -1, -1),
                      palette.color(down ? QPalette::Mid : QPalette::Button));
}

void drawArrow(QPainter *painter, const QRect &button, const QPalette &palette, bool left)
{
    const QPoint centre = button.center();
    const int size = std::max(2, std::min(button.width(), button.height()) / 4);
    const int tip = left ? -size : size;
    const QPoint triangle[] = {centre + QPoint(tip, 0), centre + QPoint(-tip, -2 * size),
                               centre + QPoint(-tip, 2 * size)};
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.color(QPalette::ButtonText));
    painter->drawPolygon(triangle, 3);
}

// The bar's geometry is Fusion's, whatever style the desktop uses: two arrow
// buttons as wide as the bar is high, at its ends, and a thumb between them.
// A desktop's style would give its own: Breeze, for one, has no arrow
// buttons by default and leaves a sliver of three pixels for each, and a
// Kvantum theme may have none at all or small ones in a corner. A left click
// in the track moves one page and never jumps the thumb to the pointer; a
// middle click does nothing, and a right click opens no context menu with
// "Scroll here". The bar is drawn flat in the window's colours: Fusion's
// gradients made up most of the cost of following a dragged thumb. The bar
// with the keyboard focus wears a frame in the highlight colour, since
// Fusion shows no focus on a scroll bar.
class ScrollBarStyle : public QProxyStyle
{
public:
    ScrollBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QPalette &palette = bar->palette;
        const auto rectOf
            = [&](SubControl part) { return subControlRect(CC_ScrollBar, bar, part, widget); };
        const auto down = [&](SubControl part) {
            return (bar->activeSubControls & part) && (bar->state & State_Sunken);
        };
        painter->save();
        painter->fillRect(bar->rect, palette.color(QPalette::Midlight));
        const QRect subLine = rectOf(SC_ScrollBarSubLine);
        const QRect addLine = rectOf(SC_ScrollBarAddLine);
        drawFlatButton(painter, subLine, palette, down(SC_ScrollBarSubLine));
        drawFlatButton(painter, addLine, palette, down(SC_ScrollBarAddLine));
        drawFlatButton(painter, rectOf(SC_ScrollBarSlider), palette, down(SC_ScrollBarSlider));
        drawArrow(painter, subLine, palette, true);
        drawArrow(painter, addLine, palette, false);
        if (bar->state & State_HasFocus) {
            const QColor highlight = palette.color(QPalette::Highlight);
            const QRect r = bar->rect;
            const int w = focusFrameWidth;
            painter->fillRect(r.left(), r.top(), r.width(), w, highlight);
            painter->fillRect(r.left(), r.bottom() - w + 1, r.width(), w, highlight);
            painter->fillRect(r.left(), r.top(), w, r.height(), highlight);
            painter->fillRect(r.right() - w + 1, r.top(), w, r.height(), highlight);
        }
        painter->restore();
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        switch (hint) {
        case SH_ScrollBar_LeftClickAbsolutePosition:
        case SH_ScrollBar_MiddleClickAbsolutePosition:
        case SH_ScrollBar_ContextMenu:
            return 0;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

QStyle *scrollBarStyle()
{
    static QPointer<ScrollBarStyle> style;
    if (!style) {
        style = new ScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

ScrollBar::ScrollBar(qint16 min, qint16 max, qint16 value, QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent), m_min(min), m_max(max)
{
    setStyle(scrollBarStyle());
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, std::abs(max - min));
    setSingleStep(1);
    setPageStep(1);
    setValue(value);

    connect(this, &QAbstractSlider::actionTriggered, this,
            [this](int action) { m_lastAction = action; });
    connect(this, &QAbstractSlider::valueChanged, this, &ScrollBar::positionChanged);
    connect(this, &QAbstractSlider::sliderReleased, this,
            [this] { runEventHandler(this, m_change); });
}

qint16 ScrollBar::Value() const
{
    return qint16(m_min <= m_max ? m_min + value() : m_min - value());
}

void ScrollBar::setValue(qint16 value)
{
    if (value < std::min(m_min, m_max) || value > std::max(m_min, m_max)) {
        throw ControlError("Value " + std::to_string(value) + " lies outside "
                           + std::to_string(m_min) + ".." + std::to_string(m_max));
    }
    const int position = std::abs(value - m_min);
    if (position == this->value())
        return;
    m_assigning = true;
    QAbstractSlider::setValue(position);
    m_assigning = false;
    if (m_change)
        m_change();
}

void ScrollBar::setValueByUser(qint16 value)
{
    const auto [low, high] = std::minmax(m_min, m_max);
    m_lastAction = SliderNoAction;
    QAbstractSlider::setValue(std::abs(std::clamp(value, low, high) - m_min));
}

void ScrollBar::positionChanged()
{
    if (m_assigning)
        return;
    const bool dragging = isSliderDown() && m_lastAction == SliderMove;
    m_lastAction = SliderNoAction;
    runEventHandler(this, dragging ? m_scroll : m_change);
}

// A move of the thumb changes only the track between the arrows: repainting
// just that is most of the difference between following a dragged thumb
// cheaply and not.
void ScrollBar::sliderChange(SliderChange change)
{
    if (change != SliderValueChange) {
        QScrollBar::sliderChange(change);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    update(
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this));
}

// Keys move towards the end they point at, whichever way Value runs.
void ScrollBar::keyPressEvent(QKeyEvent *event)
{
    SliderAction action = SliderNoAction;
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            action = SliderSingleStepSub;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            action = SliderSingleStepAdd;
            break;
        case Qt::Key_PageUp:
            action = SliderPageStepSub;
            break;
        case Qt::Key_PageDown:
            action = SliderPageStepAdd;
            break;
        case Qt::Key_Home:
            action = SliderToMinimum;
            break;
        case Qt::Key_End:
            action = SliderToMaximum;
            break;
        default:
            break;
        }
    }
    if (action == SliderNoAction) {
        event->ignore();
        return;
    }
    triggerAction(action);
    event->accept();
}

// One step per notch, towards the left for a wheel turned up or left; a
// touchpad's small deltas add up to a notch.
void ScrollBar::wheelEvent(QWheelEvent *event)
{
    constexpr int notch = QWheelEvent::DefaultDeltasPerStep;
    const QPoint angle = event->angleDelta();
    m_wheelAngle += angle.y() != 0 ? angle.y() : angle.x();
    while (std::abs(m_wheelAngle) >= notch) {
        triggerAction(m_wheelAngle > 0 ? SliderSingleStepSub : SliderSingleStepAdd);
        m_wheelAngle -= m_wheelAngle > 0 ? notch : -notch;
    }
    event->accept();
}

void ScrollBar::descriptionChanged()
{
    // Qt's setAccessibleDescription() would make the bar's accessible
    // interface and send the event with no one listening.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}
