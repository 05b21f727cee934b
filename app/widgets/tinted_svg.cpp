#include "widgets/tinted_svg.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <cmath>

TintedSvg::TintedSvg(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TintedSvg::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    const QString path = source.isLocalFile() ? source.toLocalFile()
                         : source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path()
                                                                    : source.toString();
    QFile file(path);
    if (source.isEmpty() || !file.open(QIODevice::ReadOnly) || !m_renderer.load(file.readAll()))
        m_renderer.load(QByteArray());
    emit sourceChanged();
    update();
}

void TintedSvg::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void TintedSvg::paint(QPainter *painter)
{
    if (!m_renderer.isValid() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage image(QSize(std::ceil(width() * dpr), std::ceil(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        m_renderer.render(&p, QRectF(0, 0, width(), height()));
        if (m_color.alpha() > 0) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRectF(0, 0, width(), height()), m_color);
        }
    }
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}
