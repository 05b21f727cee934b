#pragma once

#include <QAccessibleObject>
#include <QQuickItem>

// A screen reader's view of one of our own QQuickItem types where Qt Quick's
// (which offers only its fixed actions and values) falls short: the name,
// description and role still come from the item's Accessible attached
// properties, the state and place from the item; subclasses add actions or a
// value. The item reads as one line: what stands inside it is no object of
// its own.
class QuickItemAccessible : public QAccessibleObject {
public:
    explicit QuickItemAccessible(QQuickItem *item) : QAccessibleObject(item) {}

    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;

protected:
    // The role when QML sets none.
    virtual QAccessible::Role defaultRole() const = 0;
};
