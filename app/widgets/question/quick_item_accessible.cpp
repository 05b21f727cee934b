/*
 * Answers a screen reader's queries straight from the QQuickItem, caching nothing, so each reply
 * reflects the item as it is now. Name, description and role are looked up on the attached
 * Accessible object, while state and place are worked out from the item's scene geometry and its
 * window.
 */
#include "widgets/question/quick_item_accessible.h"

#include <QQuickWindow>

namespace {

// The Accessible attached object QML made for the item (it is the item's child).
QObject *attachedAccessible(const QObject *item)
{
    // The attached type is private to Qt Quick, so it is recognised by class name and read through
    // property() rather than a cast.
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

QRectF onScene(const QQuickItem *item)
{
    // Mapping the whole rectangle takes in scaling and rotation by the item or its ancestors; a
    // rotated item gives its bounding box.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

QWindow *QuickItemAccessible::window() const
{
    return item()->window();
}

// Climbs past ancestors that have no accessible interface to the nearest one that has. At the
// window's content item it stops, so top-level items report the window itself as parent.
QAccessibleInterface *QuickItemAccessible::parent() const
{
    QQuickWindow *window = item()->window();
    for (QQuickItem *p = item()->parentItem(); p; p = p->parentItem()) {
        if (window && p == window->contentItem())
            break;
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(p))
            return iface;
    }
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QString QuickItemAccessible::text(QAccessible::Text t) const
{
    const QObject *attached = attachedAccessible(item());
    if (!attached)
        return {};
    switch (t) {
    case QAccessible::Name:
        return attached->property("name").toString();
    case QAccessible::Description:
        return attached->property("description").toString();
    default:
        return {};
    }
}

QAccessible::Role QuickItemAccessible::role() const
{
    const QObject *attached = attachedAccessible(item());
    // A role of 0 means none was set, just like a missing attached object, and the subclass's
    // default applies.
    const int role = attached ? attached->property("role").toInt() : 0;
    return role > 0 ? QAccessible::Role(role) : defaultRole();
}

QAccessible::State QuickItemAccessible::state() const
{
    QAccessible::State s;
    const QQuickItem *it = item();
    const QQuickWindow *window = it->window();
    // Invisible is decided first, which also guards window->size() below against a null window.
    // Offscreen needs no overlap at all: in a window 600 high, an item from 590 to 650 is still on
    // screen.
    if (!window || !window->isVisible() || !it->isVisible() || qFuzzyIsNull(it->opacity()))
        s.invisible = true;
    else if (!onScene(it).intersects(QRectF(QPointF(0, 0), window->size())))
        s.offscreen = true;
    if (!it->isEnabled())
        s.disabled = true;
    s.focusable = it->activeFocusOnTab();
    s.focused = it->hasActiveFocus();
    return s;
}

QRect QuickItemAccessible::rect() const
{
    const QQuickWindow *window = item()->window();
    if (!window)
        return {};
    const QRectF r = onScene(item());
    // Screen readers expect global coordinates, so the corner is mapped from window to screen; the
    // size carries over, rounded to whole pixels.
    return QRect(window->mapToGlobal(r.topLeft().toPoint()), r.size().toSize());
}
