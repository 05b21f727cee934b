#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

class QQuickItem;
class TamselTheme;

// The text scale in effect at an item, as `TextScale.scale`: the app's
// (`TamselTheme.textScale`), unless the item or one above it is a scope
// that sets `TextScale.divisor`; inside a scope it is the scale around the
// scope divided by that, within 0.8..2.5. Texts size themselves by it.
//
// An item that leaves a scope keeps the scale it had: the app never moves a
// shown item out of one, and an item being torn down must not be resized.
class TextScaleScope : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TextScale)
    QML_UNCREATABLE("TextScale is an attached property")
    QML_ATTACHED(TextScaleScope)
    Q_PROPERTY(qreal divisor READ divisor WRITE setDivisor NOTIFY divisorChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY scaleChanged)
public:
    explicit TextScaleScope(QObject *attachee);

    static TextScaleScope *qmlAttachedProperties(QObject *object);

    qreal divisor() const { return m_divisor; }
    // Above 0 makes the item a scope; 0 (the default) does not.
    void setDivisor(qreal divisor);
    qreal scale() const { return m_scale; }

signals:
    void divisorChanged();
    void scaleChanged();

private:
    // Finds the nearest scope above and listens to every parent link up to it.
    void _relink();
    void _update();
    // Scopes' descendants that already read a scale look again.
    static void _relinkBelow(QQuickItem *item);
    TamselTheme *_theme();

    QPointer<QQuickItem> m_item;
    QPointer<TextScaleScope> m_above;
    QPointer<TamselTheme> m_theme;
    QList<QMetaObject::Connection> m_links;
    QMetaObject::Connection m_themeLink;
    qreal m_divisor = 0;
    qreal m_scale = 1;
};
