#include "support/focus_walk.h"
#include "support/qml_harness.h"
#include "support/shown_text.h"
#include "support/test_util.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// One button with a tooltip, one named for screen readers alone, one busy
// and one that takes no presses; each counts its clicks.
const QByteArray kButtons = "import QtQuick\nimport Tamsel\n"
                            "Rectangle { color: TamselTheme.tms.background\n"
                            "  Row { x: 8; y: 8; spacing: 16\n"
                            "    component Counted: TamselIconButton { property int clicks: 0; onClicked: clicks++ }\n"
                            "    Counted { objectName: \"share\"; iconName: \"share\"; tip: \"Share this fact\" }\n"
                            "    Counted { objectName: \"back\"; iconName: \"arrow_back\"; Accessible.name: \"Back\" }\n"
                            "    Counted { objectName: \"busy\"; iconName: \"share\"; tip: \"Sharing\"; busy: true }\n"
                            "    Counted { objectName: \"off\"; iconName: \"close\"; tip: \"Off\"; enabled: false } } }\n";

QAccessibleInterface *accessibleOf(QmlHarness &h, const char *name)
{
    return QAccessible::queryAccessibleInterface(h.find(QString::fromLatin1(name)));
}

int clicks(QmlHarness &h, const char *name)
{
    return h.find(QString::fromLatin1(name))->property("clicks").toInt();
}
} // namespace

// Tab reaches each button that takes presses; Space, Return and Enter click
// the focused one once each, and a click with the mouse does too.
TEST(TamselIconButton, KeysAndTheMouseClickOnce)
{
    QmlHarness h(QSize(320, 80));
    ASSERT_TRUE(h.loadInline(kButtons)) << h.warnings().join('\n').toStdString();
    h.view().requestActivate();
    ASSERT_TRUE(spinUntil([&] { return h.view().isActive(); }));

    const QList<QQuickItem *> round = FocusWalk::tabRound(&h.view());
    QStringList names;
    for (QQuickItem *item : round)
        names << FocusWalk::nameOf(item);
    EXPECT_EQ(names, QStringList({"share", "back", "busy"})) << "the disabled one is skipped";

    for (const char *name : {"share", "back"}) {
        SCOPED_TRACE(name);
        h.find<QQuickItem>(QString::fromLatin1(name))->forceActiveFocus(Qt::TabFocusReason);
        for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            FocusWalk::key(&h.view(), k);
        EXPECT_EQ(clicks(h, name), 3);
    }
    for (const char *name : {"share", "off"}) {
        auto *item = h.find<QQuickItem>(QString::fromLatin1(name));
        QTest::mouseClick(&h.view(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    EXPECT_EQ(clicks(h, "share"), 4);
    EXPECT_EQ(clicks(h, "off"), 0);
    EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
}

// A screen reader meets a push button named by the tooltip, or by the name
// set in its place; its press action clicks once, and not when disabled.
TEST(TamselIconButton, AScreenReaderReadsItsNameAndPressesIt)
{
    QmlHarness h(QSize(320, 80));
    ASSERT_TRUE(h.loadInline(kButtons)) << h.warnings().join('\n').toStdString();
    struct Case {
        const char *name;
        const char *readName;
        int clicksAfterPress;
    } cases[] = {
        {"share", "Share this fact", 1},
        {"back", "Back", 1},
        {"busy", "Sharing", 1},
        {"off", "Off", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *a = accessibleOf(h, c.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(c.readName));
        ASSERT_NE(a->actionInterface(), nullptr);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks(h, c.name), c.clicksAfterPress);
    }
    EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
}

// A focused button draws the ring; hovering shows its tooltip.
TEST(TamselIconButton, DrawsTheRingAndShowsItsTip)
{
    QmlHarness h(QSize(320, 120));
    ASSERT_TRUE(h.loadInline(kButtons)) << h.warnings().join('\n').toStdString();
    h.view().requestActivate();
    for (const char *name : {"share", "back"})
        EXPECT_TRUE(FocusWalk::drawsRing(&h.view(), h.find<QQuickItem>(QString::fromLatin1(name)))) << name;

    auto *share = h.find<QQuickItem>(QStringLiteral("share"));
    QTest::mouseMove(&h.view(), share->mapToScene(QPointF(share->width() / 2, share->height() / 2)).toPoint());
    EXPECT_TRUE(spinUntil([&] { return shownText(h.view().contentItem(), QStringLiteral("Share this fact")); }));
    EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
}
