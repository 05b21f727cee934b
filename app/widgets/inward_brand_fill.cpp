#include "widgets/inward_brand_fill.h"

#include <QPainter>

#include <cmath>

InwardBrandFill::InwardBrandFill(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void InwardBrandFill::setProgress(qreal progress)
{
    if (qFuzzyCompare(progress + 1, m_progress + 1))
        return;
    m_progress = progress;
    emit progressChanged();
    update();
}

void InwardBrandFill::paint(QPainter *painter)
{
    const QRectF area(0, 0, width(), height());
    if (m_progress <= 0) {
        painter->fillRect(area, Qt::white);
        return;
    }
    painter->fillRect(area, QColor(0xC8, 0xE6, 0xC9));
    const qreal radius = std::hypot(area.width(), area.height()) / 2 * (1 - m_progress);
    if (radius <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(area.center(), radius, radius);
}
