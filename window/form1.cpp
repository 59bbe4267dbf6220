#include "form1.h"

#include "frameextents.h"
#include "label.h"
#include "layout.h"
#include "programicon.h"
#include "scrollbar.h"
#include "swatch.h"
#include "uncaughterror.h"
#include "windowpalette.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

constexpr int pixels(int twips)
{
    return twips / twipsPerPixel;
}

template<class Control> Control *addTo(ControlArray<Control> &array, qint16 index, Control *control)
{
    control->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(array.name())).arg(index));
    array.add(index, control);
    return control;
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Colour Explorer"));
    setWindowIcon(programIcon());
    // The window's background is the program's colour: a desktop's style
    // polishes each window it styles, and Kvantum's paints its theme's
    // picture there instead of the palette's colour. Fusion paints the
    // palette's.
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    fusion->setParent(this);
    setStyle(fusion);
    // The labels' white BackColor is fixed, so their text keeps dark on
    // light whatever the desktop's colour scheme: a style's own palette is
    // no help, since Fusion's turns dark with the scheme and Breeze's and
    // Kvantum's are their themes'.
    setPalette(windowPalette());
    setLayoutDirection(Qt::LeftToRight);
    setFixedSize(pixels(clientWidthTwips), pixels(clientHeightTwips));

    // Created in TabIndex order, which makes that the focus order too.
    std::vector<const ControlLayout *> byTabIndex;
    for (const ControlLayout &layout : formLayout)
        byTabIndex.push_back(&layout);
    std::ranges::sort(byTabIndex, {}, &ControlLayout::tabIndex);
    for (const ControlLayout *layout : byTabIndex)
        place(*layout);

    // A screen reader's percentage for a bar follows its Value, which on the
    // cyan, magenta and yellow bars runs opposite to the ink: each ink bar is
    // described by its ink's share as the window shows it ("100% ink").
    for (const auto &[index, bar] : ScrollCMYK) {
        const Label *share = &LabelCMYK(index);
        bar->setDescription([share] { return share->Caption() + QStringLiteral(" ink"); });
        connect(share, &Label::captionChanged, bar, &ScrollBar::descriptionChanged);
    }

    for (const auto &[index, bar] : ScrollRGB) {
        const qint16 Index = index;
        bar->setChangeHandler([this, Index] { ScrollRGB_Change(Index); });
        bar->setScrollHandler([this, Index] { ScrollRGB_Scroll(Index); });
    }
    for (const auto &[index, bar] : ScrollCMYK) {
        const qint16 Index = index;
        bar->setChangeHandler([this, Index] { ScrollCMYK_Change(Index); });
        bar->setScrollHandler([this, Index] { ScrollCMYK_Scroll(Index); });
    }

    // Before a window manager frames the window its frame is unknown, so the
    // client area is centred first; when the window manager has framed it
    // where the program asked, the frame is centred instead (moveEvent).
    centreOnScreen(size());
}

// Centred on the screen's free area where it fits. Where it does not (a
// small screen, a projector), centring would put the title bar above the
// screen, out of the user's reach; along that side the window starts at
// the area's edge instead, so that it can be grabbed and moved.
void Form1::centreOnScreen(QSize outerSize)
{
    const QRect area = screen()->availableGeometry();
    const auto start = [](int areaStart, int areaLength, int length) {
        return areaStart + std::max(0, (areaLength - length) / 2);
    };
    m_openingPosition = QPoint(start(area.x(), area.width(), outerSize.width()),
                               start(area.y(), area.height(), outerSize.height()));
    move(m_openingPosition);
}

// The frame is centred only as part of showing the window: once the user or
// a window manager has put it anywhere else, it stays where they put it, and
// a frame that comes later (decorations turned on, a window manager started
// after the program) moves nothing.
void Form1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_placed || !windowHandle())
        return;
    if (pos() != m_openingPosition) {
        m_placed = true;
        return;
    }
    if (windowHandle()->frameMargins().isNull())
        return;
    m_placed = true;
    centreOnScreen(frameGeometry().size());
}

// The window has one size. Window managers that grant full screen or
// maximize to a window whose minimum and maximum sizes are equal get the
// request undone. One that grants it again and again (or a tool that asks
// again each time) is let be after three undos, each grant within ten
// seconds of the last: a user who asks by mistake, and tries again, still
// gets each undone, while a tool that insists costs three round trips
// instead of a fight that never ends.
void Form1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    constexpr Qt::WindowStates resized = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (event->type() != QEvent::WindowStateChange || !(windowState() & resized))
        return;
    constexpr qint64 insistingWithinMs = 10000;
    constexpr int undosAgainstInsistence = 3;
    const bool soonAfterTheLast
        = m_sinceLastGrant.isValid() && !m_sinceLastGrant.hasExpired(insistingWithinMs);
    m_grantsInARow = soonAfterTheLast ? m_grantsInARow + 1 : 1;
    m_sinceLastGrant.start();
    if (m_grantsInARow <= undosAgainstInsistence)
        setWindowState(windowState() & ~resized);
}

void Form1::place(const ControlLayout &layout)
{
    QWidget *control = nullptr;
    switch (layout.array) {
    case ControlArrayId::ScrollRGB:
    case ControlArrayId::ScrollCMYK:
        control = addTo(layout.array == ControlArrayId::ScrollRGB ? ScrollRGB : ScrollCMYK,
                        layout.index, new ScrollBar(layout.min, layout.max, layout.value, this));
        control->setAccessibleName(QString::fromLatin1(layout.accessibleName));
        break;
    case ControlArrayId::RGBpic:
    case ControlArrayId::CMYKpic:
        control = addTo(layout.array == ControlArrayId::RGBpic ? RGBpic : CMYKpic, layout.index,
                        new Swatch(layout.backColor, this));
        control->setAccessibleName(QString::fromLatin1(layout.accessibleName));
        break;
    case ControlArrayId::LabelRGB:
    case ControlArrayId::LabelCMYK:
        control
            = addTo(layout.array == ControlArrayId::LabelRGB ? LabelRGB : LabelCMYK, layout.index,
                    new Label(QString::fromLatin1(layout.caption), layout.alignment, this));
        break;
    }
    control->setGeometry(pixels(layout.left), pixels(layout.top), pixels(layout.width),
                         pixels(layout.height));
}

// Load comes once, after every control exists and before the window first
// shows. A window whose Load failed never shows; the program is ending.
void Form1::setVisible(bool visible)
{
    if (visible && !m_loaded) {
        m_loaded = true;
        if (!runEventHandler(this, [this] { Form_Load(); }))
            return;
    }
    // Where the frame is known before the window shows, it is centred from
    // the start; elsewhere once the window manager tells it (moveEvent).
    if (visible && !m_placed) {
        create();
        const QMargins frame = frameBeforeShowing(windowHandle());
        if (!frame.isNull()) {
            m_placed = true;
            centreOnScreen(size().grownBy(frame));
            // Until Qt knows the frame itself (on X11, once the window
            // shows), it takes a position as the client area's.
            if (windowHandle()->frameMargins().isNull())
                move(m_openingPosition + QPoint(frame.left(), frame.top()));
        }
    }
    QWidget::setVisible(visible);
}

void Form1::Form_Load()
{
    // Each assignment changes the bar's Value and so runs its Change handler
    // before it returns: both panels are filled in from here.
    ScrollRGB(0).setValue(255);
    ScrollRGB(1).setValue(255);
    ScrollRGB(2).setValue(255);
    ScrollCMYK(0).setValue(0);
    ScrollCMYK(1).setValue(0);
    ScrollCMYK(2).setValue(0);
    LabelCMYK(4).setCaption(QStringLiteral("100  100  100  0"));
    RefreshRGBText();
}
