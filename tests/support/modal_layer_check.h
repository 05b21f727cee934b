#pragma once

// Checks that a dialog or sheet is modal as a keyboard user meets it: focus
// moves in when it opens (by a key or by a click), Tab and Shift+Tab stay
// inside, focus that a control behind takes comes back, Escape closes the
// layer and nothing below it, Return works at once after a click opened it,
// and focus returns to the control that opened it. A screen reader's
// actions on the control behind do nothing.
//
//   ModalLayerCheck::Layer layer{window, [&] { return find("opener"); },
//                                [&] { return find("dialog"); }, ...};
//   const QStringList faults = ModalLayerCheck::faults(layer);
//   EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

#include "support/focus_walk.h"
#include "support/test_util.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace ModalLayerCheck {

struct Layer {
    QQuickWindow *window = nullptr;
    // The control that opens the layer.
    std::function<QQuickItem *()> opener;
    // The layer (a Popup), once it is there.
    std::function<QObject *()> popup;
    // A control behind the layer that must not keep focus while it is open.
    std::function<QQuickItem *()> behind;
    // How often anything behind has reacted so far (a press, a page popped,
    // a setting changed): it must not grow while the layer is open.
    std::function<int()> behindReactions;
    // Clicks the opener; the default clicks its centre.
    std::function<void(QQuickItem *)> click = {};
};

// The popup of that objectName declared in a shown item of the window (a
// popup is its item's child, not an item of the scene; a page hidden beneath
// may hold one of the same name).
inline QObject *findLayer(QQuickWindow *window, const QString &objectName)
{
    const std::function<QObject *(QQuickItem *)> visit = [&](QQuickItem *item) -> QObject * {
        if (!item->isVisible())
            return nullptr;
        if (QObject *found = item->findChild<QObject *>(objectName, Qt::FindDirectChildrenOnly); found && !qobject_cast<QQuickItem *>(found))
            return found;
        for (QQuickItem *child : item->childItems()) {
            if (QObject *found = visit(child))
                return found;
        }
        return nullptr;
    };
    return visit(window->contentItem());
}

inline bool isOpen(QObject *popup)
{
    return popup && popup->property("opened").toBool();
}

inline bool isClosed(QObject *popup)
{
    return !popup || !popup->property("visible").toBool();
}

// True when `item` stands in the layer's content.
inline bool inside(QObject *popup, const QQuickItem *item)
{
    auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    return content && item && (content == item || content->isAncestorOf(item));
}

inline QString nameOf(const QQuickItem *item)
{
    const QString name = FocusWalk::nameOf(item);
    return name.isEmpty() && item ? QString::fromLatin1(item->metaObject()->className()) : name;
}

// Presses `key` until focus comes round; a fault for each stop outside.
inline QStringList round(QQuickWindow *window, QObject *popup, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QStringList found;
    QList<QQuickItem *> seen;
    for (int i = 0; i < 40; ++i) {
        FocusWalk::key(window, key, modifiers);
        QQuickItem *focused = window->activeFocusItem();
        if (!inside(popup, focused)) {
            found << QStringLiteral("%1 goes to %2, outside the layer")
                         .arg(key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"), nameOf(focused));
            return found;
        }
        if (seen.contains(focused))
            return found;
        seen << focused;
    }
    found << QStringLiteral("focus never comes round inside the layer");
    return found;
}

// What a screen reader can still do to `behind` while a layer covers it:
// each of its actions must leave `reactions` as it was. (Qt 6.4 reports no
// disabled state to it, so only what the actions do can be checked.)
inline QStringList unreachable(QQuickItem *behind, const std::function<int()> &reactions)
{
    QStringList found;
    // As a screen reader connecting does: controls make their interfaces.
    QAccessible::setActive(true);
    QAccessibleInterface *iface = behind ? QAccessible::queryAccessibleInterface(behind) : nullptr;
    if (!iface)
        return {QStringLiteral("%1 behind the layer has no accessible interface").arg(nameOf(behind))};
    if (QAccessibleActionInterface *actions = iface->actionInterface()) {
        for (const QString &action : actions->actionNames()) {
            const int before = reactions();
            actions->doAction(action);
            QCoreApplication::processEvents();
            if (reactions() != before)
                found << QStringLiteral("the %1 action of %2 behind the layer acted").arg(action, nameOf(behind));
        }
    }
    return found;
}

// What the layer does wrong; empty when it is modal throughout.
inline QStringList faults(const Layer &layer)
{
    QStringList found;
    QQuickWindow *window = layer.window;
    const int reactionsBefore = layer.behindReactions();
    const auto focusedName = [&] { return nameOf(window->activeFocusItem()); };

    // Opened by a key from the opener, reached by Tab.
    QPointer<QQuickItem> opener = layer.opener();
    if (!opener)
        return {QStringLiteral("no opener")};
    opener->forceActiveFocus(Qt::TabFocusReason);
    FocusWalk::key(window, Qt::Key_Space);
    // Guarded: a layer whose page leaves with it goes away.
    QPointer<QObject> popup;
    if (!spinUntil([&] { return isOpen(popup = layer.popup()); }))
        return {QStringLiteral("Space on the opener opens nothing")};
    if (!spinUntil([&] { return inside(popup, window->activeFocusItem()); }))
        found << QStringLiteral("focus stays on %1 when the layer opens by a key").arg(focusedName());
    QPointer<QQuickItem> first = window->activeFocusItem();
    found << round(window, popup, Qt::Key_Tab, Qt::NoModifier);
    found << round(window, popup, Qt::Key_Backtab, Qt::ShiftModifier);

    // A control behind that takes focus gives it back.
    if (QQuickItem *behind = layer.behind()) {
        if (first)
            first->forceActiveFocus(Qt::TabFocusReason);
        behind->forceActiveFocus(Qt::OtherFocusReason);
        if (!spinUntil([&] { return inside(popup, window->activeFocusItem()); }))
            found << QStringLiteral("%1 behind the layer keeps the focus it took").arg(nameOf(behind));
        found << unreachable(behind, layer.behindReactions);
    }

    // Escape closes the layer alone, and focus goes back with its ring.
    FocusWalk::key(window, Qt::Key_Escape);
    if (!spinUntil([&] { return isClosed(popup); }))
        found << QStringLiteral("Escape leaves the layer open");
    if (layer.behindReactions() != reactionsBefore)
        found << QStringLiteral("something behind the layer reacted to its keys");
    if (!opener || !spinUntil([&] { return opener && opener->hasActiveFocus(); }))
        found << QStringLiteral("after Escape focus is on %1, not on the opener").arg(focusedName());
    else if (opener->inherits("QQuickControl") && !opener->property("visualFocus").toBool())
        found << QStringLiteral("the opener shows no ring when focus comes back by key");

    // Opened by a click: Return works at once and focus comes back.
    opener = layer.opener();
    if (!opener)
        return found << QStringLiteral("the opener is gone");
    if (layer.click) {
        layer.click(opener);
    } else {
        const QPoint centre = opener->mapToScene(QPointF(opener->width() / 2, opener->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    }
    if (!spinUntil([&] { return isOpen(popup = layer.popup()); }))
        return found << QStringLiteral("a click on the opener opens nothing");
    if (!spinUntil([&] { return inside(popup, window->activeFocusItem()); }))
        found << QStringLiteral("focus stays on %1 when the layer opens by a click").arg(focusedName());
    FocusWalk::key(window, Qt::Key_Return);
    if (!spinUntil([&] { return isClosed(popup); }))
        found << QStringLiteral("Return after a click does nothing");
    if (layer.behindReactions() != reactionsBefore)
        found << QStringLiteral("something behind the layer reacted to Return");
    if (!spinUntil([&] { return opener && opener->hasActiveFocus(); }))
        found << QStringLiteral("after Return focus is on %1, not on the opener").arg(focusedName());
    return found;
}

} // namespace ModalLayerCheck
