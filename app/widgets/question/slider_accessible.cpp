/*
 * Presents a Qt Quick slider to assistive technology, reaching its properties and methods by name
 * because it is held only as a QQuickItem. Value, range and step are read from the properties at
 * each query. A change takes two steps: the value is set, or increase or decrease is invoked, and
 * then moved is invoked, since a Quick slider does not emit that signal for changes made from
 * code.
 */
#include "widgets/question/slider_accessible.h"

#include "widgets/question/quick_item_accessible.h"

#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>

namespace {

class SliderAccessible : public QuickItemAccessible,
                         public QAccessibleValueInterface,
                         public QAccessibleActionInterface {
public:
    explicit SliderAccessible(QQuickItem *slider) : QuickItemAccessible(slider) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Each interface is a separate base at its own address, so the pointer has to be cast to
        // the very base asked for before it becomes void.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return QuickItemAccessible::interface_cast(type);
    }

    QVariant currentValue() const override { return item()->property("value"); }
    void setCurrentValue(const QVariant &value) override
    {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (!ok || !item()->isEnabled())
            return;
        // The value goes in before moved is invoked, so a handler of that signal already reads the
        // new position.
        item()->setProperty("value", wanted);
        moved();
    }
    QVariant maximumValue() const override { return item()->property("to"); }
    QVariant minimumValue() const override { return item()->property("from"); }
    QVariant minimumStepSize() const override { return item()->property("stepSize"); }

    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()};
    }
    void doAction(const QString &name) override
    {
        if (!item()->isEnabled())
            return;
        if (name == QAccessibleActionInterface::increaseAction())
            QMetaObject::invokeMethod(item(), "increase");
        else if (name == QAccessibleActionInterface::decreaseAction())
            QMetaObject::invokeMethod(item(), "decrease");
        else
            return;
        // An unknown action name has returned above, so it is not reported as a move.
        moved();
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == QAccessibleActionInterface::increaseAction())
            return {QStringLiteral("Right")};
        if (name == QAccessibleActionInterface::decreaseAction())
            return {QStringLiteral("Left")};
        return {};
    }

protected:
    QAccessible::Role defaultRole() const override { return QAccessible::Slider; }

private:
    // What a drag or a key reports: the player moved it.
    void moved() { QMetaObject::invokeMethod(item(), "moved"); }
};

// Asked before Qt Quick's own factory, which answers only for QQuickItem itself.
QAccessibleInterface *sliderFactory(const QString &className, QObject *object)
{
    // Qt asks with the class names from the most derived upwards, so a Slider extended in QML
    // still arrives here under this name. The exact match leaves other controls to their own
    // factories.
    if (className != QLatin1String("QQuickSlider"))
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    return item ? new SliderAccessible(item) : nullptr;
}

} // namespace

void installSliderAccessible()
{
    QAccessible::installFactory(sliderFactory);
}
