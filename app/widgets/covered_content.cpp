#include "covered_content.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

namespace {

// The accessible items under `item`: an item without an interface of its
// own passes its children up, as Qt Quick does for its own items.
void accessibleChildren(QQuickItem *item, QList<QAccessibleInterface *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child))
            out.append(iface);
        else
            accessibleChildren(child, out);
    }
}

class CoveredContentAccessible : public QAccessibleObject {
public:
    explicit CoveredContentAccessible(CoveredContent *item) : QAccessibleObject(item) {}

    CoveredContent *item() const { return static_cast<CoveredContent *>(object()); }

    QList<QAccessibleInterface *> children() const
    {
        QList<QAccessibleInterface *> out;
        if (!item()->isCovered())
            accessibleChildren(item(), out);
        return out;
    }

    QWindow *window() const override { return item()->window(); }

    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        for (QQuickItem *up = item()->parentItem(); up; up = up->parentItem()) {
            if (window && up == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up))
                return iface;
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }

    int childCount() const override { return children().size(); }

    QAccessibleInterface *child(int index) const override { return children().value(index); }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return children().indexOf(const_cast<QAccessibleInterface *>(child));
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (QAccessibleInterface *child : children()) {
            if (child->rect().contains(x, y))
                return child;
        }
        return nullptr;
    }

    QString text(QAccessible::Text) const override { return {}; }

    QRect rect() const override
    {
        const QQuickItem *quickItem = item();
        if (!quickItem->window() || !quickItem->isVisible())
            return {};
        const QPointF scene = quickItem->mapToScene(QPointF(0, 0));
        return QRect(quickItem->window()->mapToGlobal(scene.toPoint()),
                     QSize(int(quickItem->width()), int(quickItem->height())));
    }

    QAccessible::Role role() const override { return QAccessible::Client; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !item()->isVisible() || !item()->window() || !item()->window()->isVisible();
        return state;
    }
};

QAccessibleInterface *coveredContentFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(CoveredContent::staticMetaObject.className()))
        return new CoveredContentAccessible(static_cast<CoveredContent *>(object));
    return nullptr;
}

} // namespace

CoveredContent::CoveredContent(QQuickItem *parent) : QQuickItem(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(coveredContentFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void CoveredContent::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    // Screen readers that keep a copy of the tree learn that the children changed.
    if (QAccessible::isActive()) {
        QList<QAccessibleInterface *> revealed;
        accessibleChildren(this, revealed);
        for (QAccessibleInterface *child : revealed) {
            QAccessibleEvent event(child, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&event);
        }
    }
    emit coveredChanged();
}
