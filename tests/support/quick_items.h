#pragma once

#include <QCoreApplication>
#include <QQuickItem>

// The first visible item of that objectName at or below `item`; hidden
// branches are skipped, as a person could not reach them.
inline QQuickItem *findVisibleItem(QQuickItem *item, const QString &objectName)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisibleItem(child, objectName))
            return found;
    }
    return nullptr;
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

// Moves the nearest scrolling pane so the item stands inside it.
inline void scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *pane = item->parentItem(); pane; pane = pane->parentItem()) {
        if (!pane->inherits("QQuickFlickable"))
            continue;
        const QRectF inPane = item->mapRectToItem(pane, QRectF(0, 0, item->width(), item->height()));
        const qreal contentY = pane->property("contentY").toReal();
        if (inPane.bottom() > pane->height())
            pane->setProperty("contentY", contentY + inPane.bottom() - pane->height() + 8);
        else if (inPane.top() < 0)
            pane->setProperty("contentY", contentY + inPane.top() - 8);
        QCoreApplication::processEvents();
        return;
    }
}
