/*
 * Checks a burst of particles that starts at the centre of an area, falls, fades and then stops
 * its ticker. The first tests drive the object by hand, with a fixed random seed and explicit
 * times passed to advance(), so their numbers are repeatable. The last two load it through QML,
 * where seeding waits for layout and frames, and so they spin until seeded() holds.
 */
#include "services/platform/system_appearance.h"
#include "support/qml_harness.h"
#include "support/test_util.h"
#include "utils/random_source.h"
#include "widgets/question/on_brand_particles.h"

#include <gtest/gtest.h>

namespace {
// Count, colours and random source are set before seed(), which creates the particles from them;
// the fixed seed 3 gives the same burst on each run.
std::unique_ptr<OnBrandParticles> seeded(int count)
{
    auto burst = std::make_unique<OnBrandParticles>();
    burst->setRandomSource(std::make_shared<SeededRandom>(3));
    burst->setCount(count);
    burst->setColors(TamselColors::forPalette(TamselPalette::current, Brightness::light));
    burst->seed(QSizeF(200, 100));
    return burst;
}
} // namespace

TEST(OnBrandParticles, OpacityFadesOverTheLastThirtyPercent)
{
    // With a life of 1.8 the fade starts at 70 percent, 1.26, and lasts 0.54. At 1.53 there is
    // 0.27 left, and 0.27 / 0.54 = 0.5. Past the end the opacity stays at 0 and does not go
    // negative.
    struct Case {
        double age, life, opacity;
    } cases[] = {{0, 1.8, 1}, {1.26 - 1e-9, 1.8, 1}, {1.53, 1.8, 0.5}, {1.8, 1.8, 0}, {2.5, 1.8, 0}};
    for (const Case &c : cases)
        EXPECT_NEAR(OnBrandParticles::opacityAt(c.age, c.life), c.opacity, 1e-6) << c.age;
}

TEST(OnBrandParticles, SeedsFromTheCentreWithItsRanges)
{
    auto burst = seeded(200);
    ASSERT_EQ(burst->particles().size(), 200);
    int beans = 0;
    for (const auto &p : burst->particles()) {
        EXPECT_EQ(p.position, QPointF(100, 50));
        EXPECT_GE(p.scale, 0.7);
        EXPECT_LT(p.scale, 1.4);
        EXPECT_GE(p.life, 1.8);
        EXPECT_LT(p.life, 2.8);
        EXPECT_EQ(p.age, 0);
        beans += p.isBean ? 1 : 0;
    }
    // Between 20 and 80 of 200 is a share of 10 to 40 percent, a loose band around the random
    // choice.
    EXPECT_GT(beans, 20);
    EXPECT_LT(beans, 80);
    EXPECT_TRUE(burst->running());
}

// A late frame moves the particles by at most 50 ms; the ticker stops once
// every particle has faded.
TEST(OnBrandParticles, StepIsClampedAndTheTickerStops)
{
    auto burst = seeded(5);
    // Copied by value, since advance() changes the burst's own particles and the old state is
    // needed for comparison.
    const auto before = burst->particles();
    // The argument is the running time, not a step: the calls below go on from 0.2 to 0.25, 0.3
    // and so on. The step of 0.2 taken here is cut to 0.05.
    burst->advance(0.2);
    for (int i = 0; i < before.size(); ++i) {
        const auto &p = burst->particles()[i];
        EXPECT_NEAR(p.age, 0.05, 1e-12);
        // Gravity goes into the velocity before the move: 180 * 0.05 adds 9 downwards, which moves
        // the particle 9 * 0.05 = 0.45 further in this same step.
        const QPointF v = before[i].velocity + QPointF(0, 180 * 0.05);
        EXPECT_NEAR(p.position.x(), before[i].position.x() + v.x() * 0.05, 1e-9);
        EXPECT_NEAR(p.position.y(), before[i].position.y() + v.y() * 0.05, 1e-9);
    }
    double t = 0.2;
    // Lives are below 2.8, so about 55 more steps of 0.05 are enough, ending near t = 2.95; the
    // limit of 10 just keeps a failing burst from looping forever.
    while (burst->aliveCount() > 0 && t < 10)
        burst->advance(t += 0.05);
    EXPECT_EQ(burst->aliveCount(), 0);
    // One more tick is allowed after the last particle has faded before the ticker has to be
    // stopped.
    burst->advance(t += 0.05);
    EXPECT_FALSE(burst->running());
}

// With no length to play out (animations scaled to nothing) the burst is
// seeded already faded, and nothing ticks.
TEST(OnBrandParticles, AtNoLengthItHasEndedWhenSeeded)
{
    auto burst = std::make_unique<OnBrandParticles>();
    burst->setRandomSource(std::make_shared<SeededRandom>(3));
    burst->setCount(8);
    burst->setDurationScale(0);
    burst->seed(QSizeF(200, 100));
    EXPECT_TRUE(burst->seeded());
    EXPECT_EQ(burst->aliveCount(), 0);
    EXPECT_FALSE(burst->running());
}

// Animations turned off mid-flight: the burst ends where it would, at once;
// a scale that is only smaller keeps it flying.
TEST(OnBrandParticles, ABurstInFlightEndsWhenItsScaleDropsToNothing)
{
    auto burst = seeded(8);
    burst->advance(0.1);
    ASSERT_TRUE(burst->running());
    burst->setDurationScale(0.5);
    EXPECT_TRUE(burst->running());
    // The clamped first step has aged the particles by 0.05 at most, far below half of the
    // shortest life, 0.9, so all 8 must survive the smaller scale.
    EXPECT_EQ(burst->aliveCount(), 8);
    burst->setDurationScale(0);
    EXPECT_FALSE(burst->running());
    EXPECT_EQ(burst->aliveCount(), 0);
}

// A celebration's burst follows the desktop: flying while animations play,
// over as soon as they are turned off.
TEST(OnBrandParticles, ACelebrationsBurstEndsWhenAnimationsAreTurnedOff)
{
    QmlHarness harness(QSize(400, 400));
    auto appearance = harness.services().get<SystemAppearance>();
    appearance->setAnimationDurationFactor(1);
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Item { PerfectScoreCelebration { anchors.centerIn: parent; size: 120 } }\n"))
        << harness.warnings().join('\n').toStdString();
    auto *burst = harness.find<OnBrandParticles>(QStringLiteral("perfectParticles"));
    ASSERT_NE(burst, nullptr);
    ASSERT_TRUE(spinUntil([&] { return burst->seeded(); }));
    EXPECT_TRUE(burst->running());
    EXPECT_GT(burst->aliveCount(), 0);
    appearance->setAnimationsEnabled(false);
    // Checked without spinning the event loop: the setting has to reach the burst within the call
    // itself.
    EXPECT_FALSE(burst->running());
    EXPECT_EQ(burst->aliveCount(), 0);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Laid out with no area it never seeds; given one, it seeds after a frame.
TEST(OnBrandParticles, SeedsOnlyOnAPositiveArea)
{
    QmlHarness harness(QSize(300, 300));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Item { OnBrandParticles { objectName: \"empty\"; width: 0; height: 80 }\n"
                                   "  OnBrandParticles { objectName: \"burst\"; width: 120; height: 120; count: 12\n"
                                   "    colors: TamselTheme.tms } }\n"))
        << harness.warnings().join('\n').toStdString();
    auto *empty = harness.find<OnBrandParticles>(QStringLiteral("empty"));
    auto *burst = harness.find<OnBrandParticles>(QStringLiteral("burst"));
    ASSERT_TRUE(empty && burst);
    // Waiting for the burst with an area first gives its empty sibling the same frames to seed in,
    // which makes the checks on it meaningful.
    EXPECT_TRUE(spinUntil([&] { return burst->seeded(); }));
    EXPECT_EQ(burst->particles().size(), 12);
    EXPECT_FALSE(empty->seeded());
    EXPECT_FALSE(empty->running());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
