#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// One row of a rank list. Beyond what the Accessible attached property
// offers (its name, role and description are read from there), a screen
// reader finds the named actions "Move up" and "Move down" on it while the
// row can move that way.
class RankRowItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canMoveUp READ canMoveUp WRITE setCanMoveUp NOTIFY movableChanged)
    Q_PROPERTY(bool canMoveDown READ canMoveDown WRITE setCanMoveDown NOTIFY movableChanged)
public:
    explicit RankRowItem(QQuickItem *parent = nullptr);

    bool canMoveUp() const { return m_canMoveUp; }
    void setCanMoveUp(bool can);
    bool canMoveDown() const { return m_canMoveDown; }
    void setCanMoveDown(bool can);

    // The action names, as a screen reader lists them.
    static QString moveUpAction();
    static QString moveDownAction();

    // What the screen reader's actions do: -1 one place up, +1 one down;
    // false when the row cannot move that way.
    Q_INVOKABLE bool requestMove(int step);

signals:
    void movableChanged();
    void moveRequested(int step);

private:
    bool m_canMoveUp = false;
    bool m_canMoveDown = false;
};
