/*
 * Gives each rank row an accessibility object and turns a screen reader's named action into the
 * moveRequested signal. Constructing a row registers the factory with Qt, and the object it makes
 * reads the row's two flags at every query, so the offered actions follow them. An action goes
 * through requestMove, which checks the flags again and then only emits; the row changes no order
 * itself.
 */
#include "widgets/question/rank_row_item.h"

#include "widgets/question/quick_item_accessible.h"

#include <QAccessibleActionInterface>

namespace {

// Qt Quick's reading of the row plus the two moves.
class RankRowAccessible : public QuickItemAccessible, public QAccessibleActionInterface {
public:
    explicit RankRowAccessible(RankRowItem *row) : QuickItemAccessible(row) {}

    RankRowItem *row() const { return static_cast<RankRowItem *>(object()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the result is a void pointer: the action base lies at another
        // address than the start of the object, so a plain `this` would be misread by Qt.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return QuickItemAccessible::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (row()->canMoveUp())
            names << RankRowItem::moveUpAction();
        if (row()->canMoveDown())
            names << RankRowItem::moveDownAction();
        return names;
    }
    void doAction(const QString &name) override
    {
        if (name == RankRowItem::moveUpAction())
            row()->requestMove(-1);
        else if (name == RankRowItem::moveDownAction())
            row()->requestMove(1);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == RankRowItem::moveUpAction())
            return {QStringLiteral("Ctrl+Up")};
        if (name == RankRowItem::moveDownAction())
            return {QStringLiteral("Ctrl+Down")};
        return {};
    }

protected:
    QAccessible::Role defaultRole() const override { return QAccessible::ListItem; }
};

// Found for a row before Qt Quick's factory: Qt asks the factories with the
// most derived class first, and Qt Quick's answers only for QQuickItem itself.
QAccessibleInterface *rankRowFactory(const QString &, QObject *object)
{
    // A null answer lets Qt go on to the next factory, so other items keep their usual
    // accessibility object.
    if (auto *row = qobject_cast<RankRowItem *>(object))
        return new RankRowAccessible(row);
    return nullptr;
}

} // namespace

RankRowItem::RankRowItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Installing twice is a no-op.
    QAccessible::installFactory(rankRowFactory);
}

QString RankRowItem::moveUpAction()
{
    return QStringLiteral("Move up");
}

QString RankRowItem::moveDownAction()
{
    return QStringLiteral("Move down");
}

void RankRowItem::setCanMoveUp(bool can)
{
    // An unchanged value emits nothing. Both flags share one signal, so a change of either makes
    // bindings read both again.
    if (m_canMoveUp == can)
        return;
    m_canMoveUp = can;
    emit movableChanged();
}

void RankRowItem::setCanMoveDown(bool can)
{
    if (m_canMoveDown == can)
        return;
    m_canMoveDown = can;
    emit movableChanged();
}

bool RankRowItem::requestMove(int step)
{
    // Only the sign is checked against the flags; the size passes through, so -2 on a row that can
    // move up is emitted as -2.
    if ((step < 0 && !m_canMoveUp) || (step > 0 && !m_canMoveDown) || step == 0)
        return false;
    emit moveRequested(step);
    return true;
}
