#pragma once

#include <functional>
#include <utility>

#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>
#include <QWindow>

// What an item's text property shows; empty for no item.
inline QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// The item's centre in its window: where a person clicks it.
inline QPoint sceneCentre(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Types plain ASCII text into the window's focused item, key by key.
inline void typeKeys(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The first visible item at or below `item` that `match` accepts; hidden
// branches are skipped, as a person could not reach them.
inline QQuickItem *findVisibleItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &match)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (match(item))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisibleItem(child, match))
            return found;
    }
    return nullptr;
}

// The first visible item of that objectName at or below `item`.
inline QQuickItem *findVisibleItem(QQuickItem *item, const QString &objectName)
{
    return findVisibleItem(item, [&objectName](QQuickItem *candidate) { return candidate->objectName() == objectName; });
}

// The first item of that objectName at or below `item`, shown or not.
inline QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

// Moves each scrolling pane around the item, the nearest first, so the
// item stands inside all of them (a question's pane inside a scrolling page).
inline void scrollIntoView(QQuickItem *item)
{
    // Positioners lay out at the next frame: an item just shown may not
    // stand where it will yet.
    for (int pass = 0; pass < 2; ++pass) {
        for (QQuickItem *p = item; p; p = p->parentItem())
            p->ensurePolished();
    }
    bool nearest = true;
    for (QQuickItem *pane = item->parentItem(); pane; pane = pane->parentItem()) {
        if (!pane->inherits("QQuickFlickable"))
            continue;
        // Panes further out only move when they scroll at all.
        if (!std::exchange(nearest, false) && pane->property("contentHeight").toReal() <= pane->height())
            continue;
        const QRectF inPane = item->mapRectToItem(pane, QRectF(0, 0, item->width(), item->height()));
        const qreal contentY = pane->property("contentY").toReal();
        if (inPane.bottom() > pane->height())
            pane->setProperty("contentY", contentY + inPane.bottom() - pane->height() + 8);
        else if (inPane.top() < 0)
            pane->setProperty("contentY", contentY + inPane.top() - 8);
        QCoreApplication::processEvents();
    }
}
