#pragma once

#include "theme/tamsel_colors.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QTimer>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

class RandomSource;

// A one-shot burst of leaves and beans in the theme's colours: out from the
// centre, falling, spinning and fading. Seeded once, after the first frame
// drawn with a positive area; its ticker runs only from then until the last
// particle has faded. Painted in C++, so it shows on the software renderer.
class OnBrandParticles : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(qreal particleSize READ particleSize WRITE setParticleSize NOTIFY particleSizeChanged)
    Q_PROPERTY(TamselColors colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(bool seeded READ seeded NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(int aliveCount READ aliveCount NOTIFY stateChanged)
    // The burst's length against its designed one (the theme's duration
    // scale): 0.5 twice as fast; at 0 it has faded as soon as it is seeded,
    // and a burst in flight ends when it drops to 0.
    Q_PROPERTY(qreal durationScale READ durationScale WRITE setDurationScale NOTIFY durationScaleChanged)
public:
    struct Particle {
        QPointF position;
        QPointF velocity;
        qreal rotation = 0;
        qreal spin = 0;
        qreal scale = 1;
        QColor color;
        bool isBean = false;
        qreal life = 2;
        qreal age = 0;
    };

    explicit OnBrandParticles(QQuickItem *parent = nullptr);
    ~OnBrandParticles() override;

    int count() const { return m_count; }
    void setCount(int count);
    qreal particleSize() const { return m_particleSize; }
    void setParticleSize(qreal size);
    TamselColors colors() const { return m_colors; }
    void setColors(const TamselColors &colors);
    bool seeded() const { return !m_particles.isEmpty(); }
    bool running() const { return m_ticker.isActive(); }
    int aliveCount() const;
    qreal durationScale() const { return m_durationScale; }
    void setDurationScale(qreal scale);
    const QList<Particle> &particles() const { return m_particles; }

    // Tests: where the draws come from, and the motion step driven by hand
    // (the elapsed time since the ticker started, in seconds).
    void setRandomSource(std::shared_ptr<RandomSource> random);
    void seed(QSizeF area);
    void advance(qreal elapsedSeconds);

    // Opacity of a particle at `age` of `life`: full until 70 %, then fading to 0.
    static qreal opacityAt(qreal age, qreal life);

    void paint(QPainter *painter) override;

signals:
    void countChanged();
    void particleSizeChanged();
    void colorsChanged();
    void stateChanged();
    void durationScaleChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void seedAfterFrame();
    void tick();

    int m_count = 24;
    qreal m_particleSize = 12;
    TamselColors m_colors;
    std::optional<QSizeF> m_area;
    bool m_seedPending = false;
    QList<Particle> m_particles;
    std::shared_ptr<RandomSource> m_random;
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qreal m_lastElapsed = 0;
    qreal m_durationScale = 1;
};
