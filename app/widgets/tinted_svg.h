#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QUrl>
#include <qqmlregistration.h>

// An SVG drawn at the item's size; a non-transparent `color` replaces the
// image's own colours wherever it is opaque. Works on the software renderer,
// which has no shader effects.
class TintedSvg : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY sourceChanged)
public:
    explicit TintedSvg(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isReady() const { return m_renderer.isValid(); }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void colorChanged();

private:
    QUrl m_source;
    QColor m_color = Qt::transparent;
    QSvgRenderer m_renderer;
};
