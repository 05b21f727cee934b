#pragma once

#include <QQuickItem>
#include <QString>

#include <algorithm>

// True when a visible text item at or below `item` reads `text` (a tooltip
// stands in the window's overlay, not below what it explains).
inline bool shownText(QQuickItem *item, const QString &text)
{
    if (!item->isVisible())
        return false;
    if (item->inherits("QQuickText") && item->property("text").toString() == text)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem *child) { return shownText(child, text); });
}
