#include "support/log_capture.h"
#include "support/qml_harness.h"
#include "support/quick_items.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Three surfaces in a row, the middle one showing only; each counts presses.
const QByteArray kRow = "import QtQuick\nimport Tamsel\n"
                        "Row { spacing: 16; padding: 8\n"
                        "  component Tile: Pressable { width: 80; height: 60; radius: 8\n"
                        "    color: TamselTheme.tms.surface; property int presses: 0; onActivated: presses++ }\n"
                        "  Tile { objectName: \"first\"; Accessible.name: \"First\" }\n"
                        "  Tile { objectName: \"shown\"; interactive: false; Accessible.name: \"Shown\" }\n"
                        "  Tile { objectName: \"last\"; Accessible.name: \"Last\" }\n"
                        "}\n";

int presses(QmlHarness &h, const char *name)
{
    return h.find(QString::fromLatin1(name))->property("presses").toInt();
}

void key(QmlHarness &h, Qt::Key k, Qt::KeyboardModifiers m = {})
{
    QTest::keyClick(&h.view(), k, m);
}
} // namespace

// Tab walks the pressable surfaces in the order they stand and skips one that
// only shows; Space, Enter and Return press the focused one once each, and a
// click presses it too.
TEST(Pressable, KeyboardReachesAndPressesInOrder)
{
    QmlHarness h(QSize(320, 100));
    ASSERT_TRUE(h.loadInline(kRow)) << h.warnings().join('\n').toStdString();
    h.view().requestActivate();
    QQuickItem *first = h.find<QQuickItem>("first");
    QQuickItem *last = h.find<QQuickItem>("last");

    key(h, Qt::Key_Tab);
    EXPECT_TRUE(first->hasActiveFocus());
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        key(h, k);
    EXPECT_EQ(presses(h, "first"), 3);

    key(h, Qt::Key_Tab);
    EXPECT_TRUE(last->hasActiveFocus()) << "the showing-only surface is skipped";
    key(h, Qt::Key_Backtab);
    EXPECT_TRUE(first->hasActiveFocus());

    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, last->mapToScene(QPointF(10, 10)).toPoint());
    EXPECT_EQ(presses(h, "last"), 1);
    QQuickItem *shown = h.find<QQuickItem>("shown");
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, shown->mapToScene(QPointF(10, 10)).toPoint());
    EXPECT_EQ(presses(h, "shown"), 0);
    EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
}

// A focused surface that comes to only show (an option once answered)
// leaves the Tab chain at once, its focus handed to its parent, without Qt's
// complaint about a focused item leaving the chain.
TEST(Pressable, AFocusedSurfaceThatOnlyShowsLeavesTheTabChain)
{
    QmlHarness h(QSize(320, 100));
    ASSERT_TRUE(h.loadInline(kRow));
    h.view().requestActivate();
    QQuickItem *first = h.find<QQuickItem>("first");
    QQuickItem *last = h.find<QQuickItem>("last");
    key(h, Qt::Key_Tab);
    ASSERT_TRUE(first->hasActiveFocus());
    LogCapture log;
    first->setProperty("interactive", false);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    EXPECT_FALSE(first->activeFocusOnTab());
    EXPECT_FALSE(first->hasActiveFocus());
    for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Backtab}) {
        key(h, k);
        EXPECT_TRUE(last->hasActiveFocus()) << k;
    }
    key(h, Qt::Key_Space);
    EXPECT_EQ(presses(h, "first"), 0);
    // Taking presses again puts it back in the chain.
    first->setProperty("interactive", true);
    EXPECT_TRUE(first->activeFocusOnTab());
}

// The screen reader's press action does what a click does, and does nothing
// on a surface that only shows.
TEST(Pressable, PressActionIsAClick)
{
    QmlHarness h(QSize(320, 100));
    ASSERT_TRUE(h.loadInline(kRow));
    for (const char *name : {"first", "shown"}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(h.find(QString::fromLatin1(name)));
        ASSERT_NE(iface, nullptr) << name;
        EXPECT_EQ(iface->role(), QAccessible::Button) << name;
        ASSERT_NE(iface->actionInterface(), nullptr) << name;
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    EXPECT_EQ(presses(h, "first"), 1);
    EXPECT_EQ(presses(h, "shown"), 0);
}

// A focused surface draws the ring: the pixels around it change between
// focused and unfocused.
TEST(Pressable, FocusedSurfaceDrawsTheRing)
{
    QmlHarness h(QSize(320, 100));
    ASSERT_TRUE(h.loadInline(kRow));
    h.view().requestActivate();
    QQuickItem *first = h.find<QQuickItem>("first");
    const QRect around = first->mapRectToScene(QRectF(-4, -4, first->width() + 8, first->height() + 8)).toRect();
    const QImage before = h.grab().copy(around);
    first->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage after = h.grab().copy(around);
    EXPECT_NE(before, after);
    first->setFocus(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(h.grab().copy(around), before);
}

// A page scrolls its focused item into view, and scrolls by keys.
TEST(ScrollPage, RevealsTheFocusedItemAndScrollsByKeys)
{
    QmlHarness h(QSize(300, 200));
    ASSERT_TRUE(h.loadInline("import QtQuick\nimport Tamsel\n"
                             "ScrollPage { objectName: \"page\"; width: 300; height: 200; takesFocus: true; keyStep: 40\n"
                             "  contentHeight: col.height\n"
                             "  Column { id: col; width: 300\n"
                             "    Repeater { model: 20\n"
                             "      Pressable { required property int index; objectName: \"row\" + index\n"
                             "        width: 300; height: 50; Accessible.name: \"Row \" + index } } } }\n"))
        << h.warnings().join('\n').toStdString();
    h.view().requestActivate();
    QQuickItem *page = h.find<QQuickItem>("page");
    QQuickItem *row = findVisibleItem(page, "row12");
    ASSERT_TRUE(page && row);

    row->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QRectF shown = row->mapRectToItem(page, QRectF(0, 0, row->width(), row->height()));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), page->height());

    findVisibleItem(page, "row0")->forceActiveFocus(Qt::BacktabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->property("contentY").toReal(), 0);

    struct Case {
        Qt::Key key;
        qreal contentY;
    } cases[] = {
        {Qt::Key_End, 800},
        {Qt::Key_PageUp, 620},
        {Qt::Key_Up, 580},
        {Qt::Key_Home, 0},
        {Qt::Key_Down, 40},
        {Qt::Key_PageDown, 220},
    };
    for (const Case &c : cases) {
        key(h, c.key);
        EXPECT_DOUBLE_EQ(page->property("contentY").toReal(), c.contentY) << c.key;
    }
    EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
}
