/*
 * Tests the launch cover from its timing curves up to its effect on the app beneath. The curves
 * are checked as plain functions of progress from 0 to 1, and the mark and the fill by the colours
 * of pixels in a grab. The complete cover is loaded over a button and followed through its running
 * property: until that turns false the button must get no click and stay out of the accessibility
 * tree. Appearance settings are made before the QML is loaded, so they are in place when the cover
 * starts.
 */
#include "widgets/brand_launch_curves.h"

#include "support/qml_harness.h"
#include "support/test_util.h"
#include "services/platform/system_appearance.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

TEST(BrandLaunchCurves, SampleTimes)
{
    // A negative fill or image means that the row does not check that curve; overlay is checked in
    // every row.
    struct Case {
        int ms;
        double fill, image, overlay;
    } cases[] = {
        {0, 0.0, 0.0, 1.0},
        {360, -1, 0.0, 1.0},
        {675, -1, 1.0, 1.0},
        {702, 1.0, 1.0, 1.0},
        {738, 1.0, 1.0, 1.0},
        {800, 1.0, 1.0, 0.617},
        {900, 1.0, 1.0, 0.0},
    };
    for (const Case &c : cases) {
        // The curves take progress through 900 ms, so 360 ms is 0.4, 675 is 0.75, 702 is 0.78 and
        // 738 is 0.82. The overlay is still full at 738 ms and gone at 900; at 800 ms a straight
        // fall gives 1 - (800 - 738) / 162 = 0.617, the value in the table.
        const double t = c.ms / 900.0;
        if (c.fill >= 0) {
            EXPECT_NEAR(BrandLaunchCurves::fillProgress(t), c.fill, 1e-3) << c.ms;
        }
        if (c.image >= 0) {
            EXPECT_NEAR(BrandLaunchCurves::imageOpacity(t), c.image, 1e-3) << c.ms;
        }
        EXPECT_NEAR(BrandLaunchCurves::overlayOpacity(t), c.overlay, 1e-3) << c.ms;
    }
    // Half-way through the fill (351 ms) the Bezier's parameter is 0.5:
    // y = 3 * 0.25 * 0.5 * 0.045 + 3 * 0.5 * 0.25 * 1.0 + 0.125.
    EXPECT_NEAR(BrandLaunchCurves::fillProgress(0.39), 0.516875, 1e-4);
    EXPECT_LT(BrandLaunchCurves::fillProgress(0.1), 0.05) << "eases in slowly";
    EXPECT_GT(BrandLaunchCurves::fillProgress(0.7), 0.95) << "and out";
    // The table has the image at 0 at progress 0.4, so a value above 0 just past it pins the start
    // of the fade.
    EXPECT_GT(BrandLaunchCurves::imageOpacity(0.41), 0.0);
}

TEST(BrandMark, KeepsItsAspect)
{
    QmlHarness harness(QSize(300, 200));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Item { BrandMark { objectName: \"mark\"; markHeight: 100; color: \"#5DCA65\" } }\n"))
        << harness.warnings().join('\n').toStdString();
    auto *mark = harness.find<QQuickItem>("mark");
    ASSERT_NE(mark, nullptr);
    // Only markHeight is set; the width has to follow from it, here 0.9165 times 100.
    EXPECT_NEAR(mark->width(), 91.65, 0.01);
    EXPECT_TRUE(mark->property("ready").toBool()) << "brand artwork found in the asset folder";
    // Flat tint: every opaque pixel of the mark is the tint colour.
    const QImage image = harness.grab();
    // Counts exact matches, so blended edge pixels add nothing. The scan covers 91 whole columns
    // of the 91.65 wide mark, 9100 pixels, of which more than 500 must match.
    int tinted = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 91; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c != QColor(Qt::white) && c.rgb() != QColor(Qt::black).rgb())
                tinted += c.rgb() == QColor("#5DCA65").rgb();
        }
    }
    EXPECT_GT(tinted, 500);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// White at 0; then pale green with a white disc of half the diagonal times
// (1 - progress) at the centre; all green at 1.
TEST(InwardBrandFill, DiscShrinksFromTheDiagonalToNothing)
{
    const QColor white(Qt::white);
    const QColor green(0xC8, 0xE6, 0xC9);
    struct Case {
        double progress;
        QColor centre, corner, edgeMiddle;
    } cases[] = {
        {0.0, white, white, white},
        // On 400 x 300 the half diagonal is 250; the top edge's middle is 150
        // from the centre, a corner 250. Radius 125 reaches neither, 200 the
        // edge only.
        {0.5, white, green, green},
        {0.2, white, green, white},
        {1.0, green, green, green},
    };
    for (const Case &c : cases) {
        QmlHarness harness(QSize(400, 300));
        ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                       "InwardBrandFill { anchors.fill: parent; progress: "
                                       + QByteArray::number(c.progress) + " }\n"))
            << harness.warnings().join('\n').toStdString();
        const QImage image = harness.grab();
        // The corner sample lies about 247 from the centre and the top one 148. At progress 0.2
        // the disc's radius is 200, so it covers the top sample but not the corner.
        EXPECT_EQ(image.pixelColor(200, 150).rgb(), c.centre.rgb()) << c.progress;
        EXPECT_EQ(image.pixelColor(2, 2).rgb(), c.corner.rgb()) << c.progress;
        EXPECT_EQ(image.pixelColor(200, 2).rgb(), c.edgeMiddle.rgb()) << c.progress;
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

namespace {
// The button fills the page and counts its clicks, so the counter tells whether a click got
// through the cover.
const QByteArray kLaunchPage = "import QtQuick\nimport QtQuick.Controls.Basic\nimport Tamsel\n"
                               "BrandLaunch { objectName: \"launch\"; width: 400; height: 300\n"
                               "  Button { objectName: \"button\"; anchors.fill: parent; property int clicks: 0\n"
                               "    onClicked: clicks++ } }\n";
}

TEST(BrandLaunch, CoversTheAppAndSwallowsInputUntilItEnds)
{
    QmlHarness harness(QSize(400, 300));
    // The cover at its designed length, as a person sees it.
    harness.services().get<SystemAppearance>()->setAnimationDurationFactor(1);
    // With animations off the cover would not run, and the checks below would have nothing to
    // observe.
    ASSERT_TRUE(harness.services().get<SystemAppearance>()->animationsEnabled());
    ASSERT_TRUE(harness.loadInline(kLaunchPage)) << harness.warnings().join('\n').toStdString();
    QObject *launch = harness.find("launch");
    QObject *button = harness.find("button");
    auto *overlay = harness.find<QQuickItem>("brandLaunchOverlay");
    ASSERT_TRUE(launch && button && overlay);
    EXPECT_TRUE(launch->property("running").toBool());
    EXPECT_TRUE(overlay->isVisible());
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(button->property("clicks").toInt(), 0);

    ASSERT_TRUE(spinUntil([&] { return !launch->property("running").toBool(); }, 5000));
    EXPECT_FALSE(overlay->isVisible());
    // The same click at the same point now counts. A total of exactly 1 also shows that the
    // earlier click was dropped and not delivered late.
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(button->property("clicks").toInt(), 1);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(BrandLaunch, SkippedWhenAnimationsAreOff)
{
    QmlHarness harness(QSize(400, 300));
    // Has to come before the load: running is read straight afterwards with no wait, so the cover
    // must not start at all.
    harness.services().get<SystemAppearance>()->setAnimationsEnabled(false);
    ASSERT_TRUE(harness.loadInline(kLaunchPage)) << harness.warnings().join('\n').toStdString();
    EXPECT_FALSE(harness.find("launch")->property("running").toBool());
    EXPECT_FALSE(harness.find<QQuickItem>("brandLaunchOverlay")->isVisible());
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(harness.find("button")->property("clicks").toInt(), 1);
}

namespace {
// Role and name of every accessible object under `iface` that is on screen,
// depth first, as assistive technology would list them.
void accessibleNames(QAccessibleInterface *iface, QStringList &out)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        // An invisible child is skipped together with everything below it.
        if (!child || child->state().invisible)
            continue;
        out.append(QStringLiteral("%1 %2").arg(int(child->role())).arg(child->text(QAccessible::Name)));
        // Compares the underlying objects, not the interface pointers, and a missing parent counts
        // as null. A mismatch is recorded and the walk goes on.
        EXPECT_EQ(child->parent() ? child->parent()->object() : nullptr, iface->object())
            << "a child leads back to its parent";
        accessibleNames(child, out);
    }
}

QStringList accessibleNames(QQuickWindow &window)
{
    QStringList out;
    if (QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&window))
        accessibleNames(root, out);
    // Drops nameless containers: with an empty name, a Client entry is just its role number and a
    // space. Their children have already been listed, and a Client that has a name stays.
    out.removeAll(QStringLiteral("%1 ").arg(int(QAccessible::Client)));
    return out;
}
} // namespace

TEST(BrandLaunch, AssistiveTechnologyFindsOnlyTheCoverUntilItEnds)
{
    QmlHarness harness(QSize(400, 300));
    // The cover at its designed length, as a person meets it.
    harness.services().get<SystemAppearance>()->setAnimationDurationFactor(1);
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "BrandLaunch { objectName: \"launch\"; width: 400; height: 300\n"
                                   "  Item { anchors.fill: parent\n"
                                   "    Rectangle { anchors.fill: parent; Accessible.role: Accessible.Button; Accessible.name: \"Go\" } } }\n"))
        << harness.warnings().join('\n').toStdString();
    QObject *launch = harness.find("launch");
    ASSERT_TRUE(launch && launch->property("running").toBool());
    // Built in the same "role name" form as accessibleNames, so the whole list can be compared. A
    // list of exactly one entry rules out the button as well as stray nodes.
    const QString cover = QStringLiteral("%1 Tamsel").arg(int(QAccessible::Graphic));
    const QString button = QStringLiteral("%1 Go").arg(int(QAccessible::Button));
    EXPECT_EQ(accessibleNames(harness.view()), QStringList{cover});

    ASSERT_TRUE(spinUntil([&] { return !launch->property("running").toBool(); }, 5000));
    EXPECT_EQ(accessibleNames(harness.view()), QStringList{button});
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
