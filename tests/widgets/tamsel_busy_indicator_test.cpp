// The kit's spinner on the theme's time: it turns while animations play,
// faster at a smaller duration scale, and holds still, half filled, with
// animations off or scaled to nothing; stopped, it hides.
#include "services/platform/system_appearance.h"
#include "support/qml_harness.h"
#include "support/test_util.h"

#include <QQuickItem>
#include <QSet>

#include <gtest/gtest.h>

namespace {
const QByteArray kSpinner = "import QtQuick\nimport Tamsel\n"
                            "Rectangle { width: 120; height: 120; color: TamselTheme.tms.background\n"
                            "  TamselBusyIndicator { objectName: \"spinner\"; anchors.centerIn: parent } }\n";

QQuickItem *ringOf(QmlHarness &h)
{
    auto *spinner = h.find<QQuickItem>(QStringLiteral("spinner"));
    return spinner ? spinner->property("contentItem").value<QQuickItem *>() : nullptr;
}

// How many of the ring's dots are filled.
int filledDots(QQuickItem *ring)
{
    return ring->property("filledDots").toInt();
}

// The animation that turns the ring.
QObject *turnOf(QmlHarness &h)
{
    return h.find<QObject>(QStringLiteral("spinnerTurn"));
}

// Whether the ring's dots are drawn: pixels other than the page's.
bool inkShown(QmlHarness &h)
{
    const QImage picture = h.grab();
    if (picture.isNull())
        return false;
    const QRgb page = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != page)
                return true;
        }
    }
    return false;
}

// Two looks at the window a turn of the event loop apart are the same.
bool twoLooksAgree(QmlHarness &h)
{
    const QImage first = h.grab();
    QCoreApplication::processEvents();
    return !first.isNull() && h.grab() == first;
}
} // namespace

TEST(TamselBusyIndicator, HoldsStillHalfFilledWithoutAnimations)
{
    for (const bool scaledToNothing : {true, false}) {
        SCOPED_TRACE(scaledToNothing ? "scaled to nothing" : "turned off");
        QmlHarness h(QSize(120, 120));
        auto appearance = h.services().get<SystemAppearance>();
        appearance->setAnimationDurationFactor(scaledToNothing ? 0 : 1);
        appearance->setAnimationsEnabled(scaledToNothing);
        ASSERT_TRUE(h.loadInline(kSpinner)) << h.warnings().join('\n').toStdString();
        QQuickItem *ring = ringOf(h);
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(ring->isVisible());
        EXPECT_EQ(filledDots(ring), 5);
        QObject *turn = turnOf(h);
        ASSERT_NE(turn, nullptr);
        EXPECT_FALSE(turn->property("running").toBool());
        EXPECT_TRUE(spinUntil([&] { return inkShown(h); }));
        EXPECT_TRUE(spinUntil([&] { return twoLooksAgree(h); }));
        EXPECT_EQ(filledDots(ring), 5);
        EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
    }
}

TEST(TamselBusyIndicator, TurnsOnTheThemesTimeAndHidesWhenStopped)
{
    QmlHarness h(QSize(120, 120));
    auto appearance = h.services().get<SystemAppearance>();
    appearance->setAnimationDurationFactor(0.5);
    ASSERT_TRUE(h.loadInline(kSpinner)) << h.warnings().join('\n').toStdString();
    QQuickItem *ring = ringOf(h);
    ASSERT_NE(ring, nullptr);
    QObject *turn = turnOf(h);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->property("duration").toInt(), 1000);
    EXPECT_TRUE(turn->property("running").toBool());
    // The dots move: none and all of them filled both come round.
    QSet<int> seen;
    EXPECT_TRUE(spinUntil([&] {
        seen << filledDots(ring);
        return seen.contains(0) && seen.contains(10);
    }));

    appearance->setAnimationsEnabled(false);
    EXPECT_FALSE(turn->property("running").toBool());
    EXPECT_EQ(filledDots(ring), 5);

    h.find<QQuickItem>(QStringLiteral("spinner"))->setProperty("running", false);
    EXPECT_TRUE(spinUntil([&] { return !ring->isVisible(); }));
    EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
}
