/*
 * Exposes the progress line to assistive technology as a progress bar with a readable value. A
 * factory registered with Qt wraps the item in an interface that reads value and maximum live from
 * it. The setters notify QML and then send an accessibility event, so both audiences follow the
 * same change.
 */
#include "screens/quiz/quiz_progress_item.h"

#include "widgets/question/quick_item_accessible.h"

#include <QAccessibleValueInterface>

namespace {

class QuizProgressAccessible : public QuickItemAccessible, public QAccessibleValueInterface {
public:
    explicit QuizProgressAccessible(QuizProgressItem *bar) : QuickItemAccessible(bar) {}

    QuizProgressItem *bar() const { return static_cast<QuizProgressItem *>(object()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the value base matters: with two base classes its address differs from that
        // of the whole object, and the caller gets a bare void pointer.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QuickItemAccessible::interface_cast(type);
    }

    QVariant currentValue() const override { return bar()->value(); }
    // Only the quiz moves it.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

protected:
    QAccessible::Role defaultRole() const override { return QAccessible::ProgressBar; }
};

QAccessibleInterface *quizProgressFactory(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<QuizProgressItem *>(object))
        return new QuizProgressAccessible(bar);
    // Null lets Qt go on to the other factories for objects of other types.
    return nullptr;
}

} // namespace

QuizProgressItem::QuizProgressItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Runs for each item, but Qt keeps a given factory once, so repeats add nothing.
    QAccessible::installFactory(quizProgressFactory);
}

void QuizProgressItem::setValue(int value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
    announce();
}

void QuizProgressItem::setMaximum(int maximum)
{
    if (m_maximum == maximum)
        return;
    m_maximum = maximum;
    emit valueChanged();
    announce();
}

void QuizProgressItem::announce()
{
    if (!QAccessible::isActive())
        return;
    // Carries the current value even when it was the maximum that changed.
    QAccessibleValueChangeEvent event(this, m_value);
    QAccessible::updateAccessibility(&event);
}
