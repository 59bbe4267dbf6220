#include "accessiblefactories.h"

#include "accessiblelabel.h"
#include "accessiblescrollbar.h"
#include "accessibleswatch.h"
#include "form1.h"

namespace {

// Qt gives a window that is a plain QWidget the role of a client area;
// assistive technology should meet it as a window.
QAccessibleInterface *accessibleWindow(const QString &, QObject *object)
{
    auto *form = qobject_cast<Form1 *>(object);
    return form ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

} // namespace

// Qt keeps each factory once, so installing them again changes nothing.
void installAccessibleFactories()
{
    QAccessible::installFactory(accessibleWindow);
    QAccessible::installFactory(&AccessibleScrollBar::create);
    QAccessible::installFactory(&AccessibleSwatch::create);
    QAccessible::installFactory(&AccessibleLabel::create);
}
