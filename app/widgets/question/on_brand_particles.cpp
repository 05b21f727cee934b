/*
 * Draws a particle burst and moves it by a timer. The first layout with an area asks for a
 * seeding, which waits for a window and its next frame; seed() then draws the particles from the
 * random source and starts clock and ticker. A tick turns the clock into burst time and passes it
 * to advance(), which ages and moves the particles until none is alive. Dead particles stay in the
 * list, so seeded() remains true and no second burst starts.
 */
#include "widgets/question/on_brand_particles.h"

#include "utils/random_source.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr qreal kTwoPi = 2 * std::numbers::pi;
constexpr qreal kGravity = 180;
// Longest step in seconds of burst time, so that a stalled frame does not make the particles leap.
constexpr qreal kMaxStep = 0.05;

// A leaf of height s around the origin, so it turns about its middle. A quadratic curve with its
// ends on the axis reaches half way to its control point, so the leaf is 0.275 * s wide.
QPainterPath leafPath(qreal s)
{
    QPainterPath path(QPointF(0, -s / 2));
    path.quadTo(QPointF(0.275 * s, 0), QPointF(0, s / 2));
    path.quadTo(QPointF(-0.275 * s, 0), QPointF(0, -s / 2));
    path.closeSubpath();
    return path;
}

// The closing curve is pulled in to x = -0.15 * s at its middle, which gives the left side its
// dent.
QPainterPath beanPath(qreal s)
{
    QPainterPath path(QPointF(-0.35 * s, -0.315 * s));
    path.cubicTo(QPointF(0.2 * s, -0.385 * s), QPointF(0.55 * s, -0.14 * s), QPointF(0.5 * s, 0.035 * s));
    path.cubicTo(QPointF(0.45 * s, 0.28 * s), QPointF(0.1 * s, 0.385 * s), QPointF(-0.25 * s, 0.315 * s));
    path.cubicTo(QPointF(-0.1 * s, 0.07 * s), QPointF(-0.1 * s, -0.07 * s), QPointF(-0.35 * s, -0.315 * s));
    path.closeSubpath();
    return path;
}
} // namespace

OnBrandParticles::OnBrandParticles(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, &OnBrandParticles::tick);
}

OnBrandParticles::~OnBrandParticles() = default;

void OnBrandParticles::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = std::max(0, count);
    emit countChanged();
}

void OnBrandParticles::setParticleSize(qreal size)
{
    if (size == m_particleSize)
        return;
    m_particleSize = size;
    emit particleSizeChanged();
    update();
}

void OnBrandParticles::setColors(const TamselColors &colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    emit colorsChanged();
}

void OnBrandParticles::setDurationScale(qreal scale)
{
    scale = std::max<qreal>(0, scale);
    if (scale == m_durationScale)
        return;
    m_durationScale = scale;
    emit durationScaleChanged();
    // Animations turned off or scaled to nothing mid-flight: the burst is
    // over where it would end, as when it is seeded at no length.
    if (m_durationScale <= 0 && m_ticker.isActive()) {
        m_ticker.stop();
        for (Particle &p : m_particles)
            p.age = p.life;
        emit stateChanged();
        update();
    }
}

void OnBrandParticles::setRandomSource(std::shared_ptr<RandomSource> random)
{
    m_random = std::move(random);
}

int OnBrandParticles::aliveCount() const
{
    return int(std::count_if(m_particles.begin(), m_particles.end(), [](const Particle &p) { return p.age < p.life; }));
}

qreal OnBrandParticles::opacityAt(qreal age, qreal life)
{
    // A particle with a life of 2 s is fully opaque until 1.4 s; at 1.7 s t is 0.85 and the
    // opacity 0.5.
    const qreal t = age / life;
    if (t < 0.7)
        return 1;
    return std::clamp(1 - (t - 0.7) / 0.3, 0.0, 1.0);
}

void OnBrandParticles::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Only the first positive area counts; later layouts never seed again.
    if (!m_area && newGeometry.width() > 0 && newGeometry.height() > 0) {
        m_area = newGeometry.size();
        seedAfterFrame();
    }
}

void OnBrandParticles::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Catches an item that was laid out before it had a window. On leaving a window this finds
    // none and the seeding stays pending.
    if (change == ItemSceneChange && m_seedPending)
        seedAfterFrame();
}

void OnBrandParticles::seedAfterFrame()
{
    QQuickWindow *w = window();
    m_seedPending = true;
    if (!w)
        return; // seeded once it is in a window
    // The signal can come from the render thread; with this item as context the lambda runs on the
    // item's own thread.
    connect(
        w, &QQuickWindow::frameSwapped, this,
        [this]() {
            // Changing windows can leave a connection to each; the first to fire clears the flag
            // and the other does nothing.
            if (!m_seedPending || !m_area)
                return;
            m_seedPending = false;
            seed(*m_area);
        },
        Qt::SingleShotConnection);
    w->update();
}

void OnBrandParticles::seed(QSizeF area)
{
    if (area.width() <= 0 || area.height() <= 0 || !m_particles.isEmpty())
        return;
    m_seedPending = false;
    m_area = area;
    if (!m_random)
        m_random = RandomSource::secure();
    RandomSource &r = *m_random;
    const QList<QColor> leaves{m_colors.accent(), m_colors.accentSoft(), m_colors.textSecondary(),
                               m_colors.textTertiary(), m_colors.infoText()};
    const QList<QColor> beans{m_colors.highlight(), m_colors.streak(), QColor(0x8B, 0x45, 0x13)};
    const QPointF centre(area.width() / 2, area.height() / 2);
    for (int i = 0; i < m_count; ++i) {
        // Each particle takes nine draws in a fixed order, so a source with a known sequence
        // repeats the same burst; moving a line would change it.
        Particle p;
        p.isBean = r.nextDouble() < 0.25;
        const qreal angle = kTwoPi * r.nextDouble();
        const qreal speed = 80 + 280 * r.nextDouble();
        p.velocity = QPointF(std::cos(angle) * speed, std::sin(angle) * speed - 60 * r.nextDouble());
        p.rotation = kTwoPi * r.nextDouble();
        p.spin = 2 * kTwoPi * r.nextDouble() - kTwoPi;
        p.scale = 0.7 + 0.7 * r.nextDouble();
        const QList<QColor> &palette = p.isBean ? beans : leaves;
        p.color = palette[std::min(int(r.nextDouble() * palette.size()), int(palette.size()) - 1)];
        p.life = 1.8 + r.nextDouble();
        p.position = centre;
        m_particles << p;
    }
    if (m_particles.isEmpty())
        return;
    if (m_durationScale <= 0) {
        // No length to play out: the burst is over where it would end.
        for (Particle &p : m_particles)
            p.age = p.life;
        emit stateChanged();
        update();
        return;
    }
    // The ticker starts only now, with particles to move.
    m_lastElapsed = 0;
    m_clock.start();
    m_ticker.start();
    emit stateChanged();
    update();
}

void OnBrandParticles::tick()
{
    // At scale 0.5, 16 ms on the clock count as 32 ms of the burst. The lower bound avoids a
    // division by zero.
    advance(m_clock.elapsed() / 1000.0 / std::max<qreal>(m_durationScale, 1e-3));
}

void OnBrandParticles::advance(qreal elapsedSeconds)
{
    // Raising the scale in flight can turn the time back; the lower limit makes that a step of
    // nothing. Time above the cap is lost, not caught up, since m_lastElapsed takes the full
    // value.
    const qreal dt = std::clamp(elapsedSeconds - m_lastElapsed, 0.0, kMaxStep);
    m_lastElapsed = elapsedSeconds;
    if (m_particles.isEmpty() || dt == 0)
        return;
    bool anyAlive = false;
    for (Particle &p : m_particles) {
        if (p.age >= p.life)
            continue;
        // Set before ageing: the tick on which the last particle dies still repaints and so clears
        // it, and the next one stops the ticker.
        anyAlive = true;
        p.age += dt;
        p.velocity.ry() += kGravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    if (!anyAlive) {
        m_ticker.stop();
        emit stateChanged();
        return;
    }
    emit stateChanged();
    update();
}

void OnBrandParticles::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const Particle &p : std::as_const(m_particles)) {
        if (p.age >= p.life)
            continue;
        painter->save();
        painter->translate(p.position);
        painter->rotate(p.rotation * 180 / std::numbers::pi);
        painter->setOpacity(opacityAt(p.age, p.life));
        const qreal s = p.scale * m_particleSize * (p.isBean ? 0.7 : 1.0);
        painter->setBrush(p.color);
        painter->drawPath(p.isBean ? beanPath(s) : leafPath(s));
        painter->restore();
    }
}
