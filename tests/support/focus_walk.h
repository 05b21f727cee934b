#pragma once

#include "support/animation_watch.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <functional>

// Keyboard checks on a live window: walk the Tab chain, list what a mouse
// could press, and see whether a focused item draws a ring.
namespace FocusWalk {

// The nearest objectName at or above the item.
inline QString nameOf(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            return item->objectName();
    }
    return {};
}

inline QString focusedName(QQuickWindow *window)
{
    return nameOf(window->activeFocusItem());
}

inline void key(QQuickWindow *window, Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(window, k, modifiers);
    QCoreApplication::processEvents();
}

// Presses Tab until `until` holds or focus comes round to an item already
// seen; returns the items focused on the way, in order.
inline QList<QQuickItem *> tabRound(QQuickWindow *window, int maxSteps = 400,
                                    const std::function<bool(QQuickItem *)> &until = {})
{
    QList<QQuickItem *> seen;
    for (int i = 0; i < maxSteps; ++i) {
        key(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        if (!focused || seen.contains(focused))
            break;
        seen << focused;
        if (until && until(focused))
            break;
    }
    return seen;
}

// Tabs until an item at or below the named one has focus.
inline bool tabTo(QQuickWindow *window, const QString &objectName, int maxSteps = 400)
{
    const auto matches = [&](QQuickItem *item) {
        for (; item; item = item->parentItem()) {
            if (item->objectName() == objectName)
                return true;
        }
        return false;
    };
    if (matches(window->activeFocusItem()))
        return true;
    const QList<QQuickItem *> seen = tabRound(window, maxSteps, matches);
    return !seen.isEmpty() && matches(seen.last());
}

inline bool shownAndEnabled(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (!p->isVisible() || !p->isEnabled() || p->opacity() <= 0.01)
            return false;
    }
    return item->width() > 0 && item->height() > 0;
}

// What a mouse can press: an enabled MouseArea (its parent is the surface)
// and every button, visible and enabled, below `root`.
inline QList<QQuickItem *> pressables(QQuickItem *root)
{
    QList<QQuickItem *> found;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        QQuickItem *target = nullptr;
        // A mouse area's own `enabled` (its property, not the item's) says
        // whether it takes presses.
        if (item->inherits("QQuickMouseArea") && item->property("enabled").toBool())
            target = item->parentItem();
        else if (item->inherits("QQuickAbstractButton"))
            target = item;
        if (target && shownAndEnabled(item) && !found.contains(target))
            found << target;
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(root);
    return found;
}

// Waits until what a mouse can press below `root` has faded in: a person
// looks at a page once it is still.
inline bool settle(QQuickItem *root, int timeoutMs = 5000)
{
    return spinUntil(
        [&] {
            bool still = true;
            const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
                if (!item->isVisible() || !still)
                    return;
                if ((item->inherits("QQuickMouseArea") || item->inherits("QQuickAbstractButton")) && item->isEnabled()) {
                    for (QQuickItem *p = item; p && p != root; p = p->parentItem()) {
                        if (p->opacity() < 1)
                            still = false;
                    }
                }
                for (QQuickItem *child : item->childItems())
                    visit(child);
            };
            visit(root);
            return still;
        },
        timeoutMs);
}

// True when `target` is one of the focused items, or holds or sits in one.
inline bool reached(QQuickItem *target, const QList<QQuickItem *> &focused)
{
    for (QQuickItem *item : focused) {
        if (item == target || target->isAncestorOf(item) || item->isAncestorOf(target))
            return true;
    }
    return false;
}

// The window around the item, a little larger than it (a ring may stand
// outside the item).
inline QImage around(QQuickWindow *window, QQuickItem *item)
{
    const QRect r = item->mapRectToScene(QRectF(-4, -4, item->width() + 8, item->height() + 8)).toRect();
    return window->grabWindow().copy(r);
}

// True when the item looks different focused and unfocused: it draws a ring.
// Each look takes three pictures with no event loop between them, so that
// nothing moves between them but what focus changes: focused, plain (focus
// gone, before the page can hand it back) and focused again. A look counts
// once the page holds still around the item (its focused picture is the
// look before's: what fades in has done so) and the focused pictures agree
// (nothing but focus told the plain one apart). Between looks the event
// loop runs once, or 50 ms while an animation is on its way. Focus goes back
// to the item (by Tab reason) afterwards.
inline bool drawsRing(QQuickWindow *window, QQuickItem *item, int timeoutMs = 20000)
{
    QImage last;
    const bool ring = lookUntil(
        [&] {
            if (!item->hasActiveFocus())
                item->forceActiveFocus(Qt::TabFocusReason);
            if (!item->hasActiveFocus())
                return false;
            const QImage focused = around(window, item);
            const bool still = focused == last;
            last = focused;
            if (!still)
                return false;
            window->contentItem()->forceActiveFocus(Qt::OtherFocusReason);
            item->setFocus(false);
            const bool left = !item->hasActiveFocus();
            const QImage plain = around(window, item);
            item->forceActiveFocus(Qt::TabFocusReason);
            if (!left || !item->hasActiveFocus())
                return false;
            const QImage again = around(window, item);
            return again == focused && plain != focused;
        },
        timeoutMs, 50);
    item->forceActiveFocus(Qt::TabFocusReason);
    return ring;
}

} // namespace FocusWalk
