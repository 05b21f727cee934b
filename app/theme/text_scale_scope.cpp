#include "theme/text_scale_scope.h"

#include "theme/tamsel_theme.h"
#include "theme/text_scale.h"

#include <QQmlEngine>
#include <QQuickItem>

TextScaleScope::TextScaleScope(QObject *attachee) : QObject(attachee), m_item(qobject_cast<QQuickItem *>(attachee))
{
    _relink();
}

TextScaleScope *TextScaleScope::qmlAttachedProperties(QObject *object)
{
    return new TextScaleScope(object);
}

void TextScaleScope::setDivisor(qreal divisor)
{
    divisor = qMax<qreal>(0, divisor);
    if (qFuzzyCompare(divisor + 1, m_divisor + 1))
        return;
    m_divisor = divisor;
    emit divisorChanged();
    _update();
    _relinkBelow(m_item);
}

TamselTheme *TextScaleScope::_theme()
{
    if (m_theme || !m_item)
        return m_theme;
    QQmlEngine *engine = qmlEngine(m_item);
    if (!engine)
        return nullptr;
    static const int themeType = qmlTypeId("Tamsel", 1, 0, "TamselTheme");
    m_theme = engine->singletonInstance<TamselTheme *>(themeType);
    if (m_theme)
        m_themeLink = connect(m_theme, &TamselTheme::textScaleChanged, this, &TextScaleScope::_update);
    return m_theme;
}

void TextScaleScope::_relink()
{
    if (!m_item)
        return;
    QPointer<TextScaleScope> above;
    QList<QQuickItem *> chain{m_item};
    for (QQuickItem *item = m_item->parentItem(); item; item = item->parentItem()) {
        auto *scope = qobject_cast<TextScaleScope *>(qmlAttachedPropertiesObject<TextScaleScope>(item, false));
        if (scope && scope->m_divisor > 0) {
            above = scope;
            break;
        }
        chain << item;
    }
    // Out of a scope (a torn-down page, say): the scale stays as it was.
    if (!above && m_above)
        above = m_above;
    for (const QMetaObject::Connection &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    for (QQuickItem *item : std::as_const(chain))
        m_links << connect(item, &QQuickItem::parentChanged, this, &TextScaleScope::_relink);
    if (above)
        m_links << connect(above, &TextScaleScope::scaleChanged, this, &TextScaleScope::_update);
    m_above = above;
    _update();
}

void TextScaleScope::_update()
{
    qreal ambient = 1;
    if (m_above)
        ambient = m_above->scale();
    else if (TamselTheme *theme = _theme())
        ambient = theme->textScale();
    const qreal scale = m_divisor > 0 ? scopedTextScale(ambient, m_divisor) : ambient;
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    emit scaleChanged();
}

void TextScaleScope::_relinkBelow(QQuickItem *item)
{
    if (!item)
        return;
    for (QQuickItem *child : item->childItems()) {
        if (auto *scope = qobject_cast<TextScaleScope *>(qmlAttachedPropertiesObject<TextScaleScope>(child, false)))
            scope->_relink();
        _relinkBelow(child);
    }
}
