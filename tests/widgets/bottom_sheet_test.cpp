/*
 * Runs a BottomSheet in a small QML window, opening and closing it by method call in one test and
 * by keyboard in the other. Objects are looked up by objectName. Geometry and focus are read only
 * after spinUntil has seen opened turn true or visible turn false, because opening and closing
 * need the event loop to run.
 */
#include "support/qml_harness.h"
#include "support/test_util.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

// The sheet opens over the window from its bottom edge, its content laid
// out on the sheet's surface, and closes again.
TEST(BottomSheet, OpensAtTheBottomWithItsContentAndCloses)
{
    QmlHarness harness(QSize(800, 600));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Rectangle { color: \"white\"\n"
                                   "  BottomSheet { objectName: \"sheet\"\n"
                                   "    TamselText { objectName: \"sheetText\"; text: \"Why it matters\" } } }\n"))
        << harness.warnings().join('\n').toStdString();
    QObject *sheet = harness.find(QStringLiteral("sheet"));
    auto *text = harness.find<QQuickItem>(QStringLiteral("sheetText"));
    ASSERT_TRUE(sheet && text);
    EXPECT_EQ(sheet->property("contentItem").value<QQuickItem *>(), sheet->property("sheet").value<QQuickItem *>());

    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(spinUntil([&] { return sheet->property("opened").toBool(); }));
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(sheet->property("width").toReal(), 640) << "no wider than the metrics allow";
    const QPointF at = text->mapToScene(QPointF(0, 0));
    // The 640 wide sheet is centred in the 800 wide window, leaving 80 on each side; with 24 of
    // padding the text starts at x = 104.
    EXPECT_EQ(at.x(), (800 - 640) / 2 + 24) << "the sheet's padding";
    EXPECT_GT(at.y(), 500);
    // The lower edge has to meet the window's exactly, whatever height the content gives the
    // sheet.
    const qreal bottom = sheet->property("y").toReal() + sheet->property("height").toReal();
    EXPECT_EQ(bottom, 600);

    QMetaObject::invokeMethod(sheet, "close");
    ASSERT_TRUE(spinUntil([&] { return !sheet->property("visible").toBool(); }));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// The sheet is a named dialog: focus moves to its first control when it
// opens, Tab stays inside it, Escape closes it and focus returns to the
// control that opened it.
TEST(BottomSheet, IsADialogThatHoldsAndReturnsFocus)
{
    QmlHarness harness(QSize(800, 600));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Rectangle { color: \"white\"\n"
                                   "  Column {\n"
                                   "    TamselButton { objectName: \"opener\"; text: \"Open\"; onClicked: sheet.open() }\n"
                                   "    TamselButton { objectName: \"behind\"; text: \"Behind\" } }\n"
                                   "  BottomSheet { id: sheet; objectName: \"sheet\"; title: \"How many questions?\"\n"
                                   "    TamselButton { objectName: \"five\"; text: \"5\" }\n"
                                   "    TamselButton { objectName: \"ten\"; text: \"10\" } } }\n"))
        << harness.warnings().join('\n').toStdString();
    // Keyboard focus belongs to the active window, so activation is asked for before an item takes
    // focus.
    harness.view().requestActivate();
    QObject *sheet = harness.find(QStringLiteral("sheet"));
    auto *opener = harness.find<QQuickItem>(QStringLiteral("opener"));
    ASSERT_TRUE(sheet && opener);
    opener->forceActiveFocus(Qt::TabFocusReason);
    // Space presses the focused button, so the sheet opens while the opener holds the focus it
    // should get back.
    QTest::keyClick(&harness.view(), Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return sheet->property("opened").toBool(); }));

    QQuickItem *surface = sheet->property("sheet").value<QQuickItem *>();
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(surface);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("How many questions?"));

    // Gives an empty string when no item has focus, so lost focus shows up as a mismatch and not
    // as a null dereference.
    const auto focused = [&] { return harness.view().activeFocusItem() ? harness.view().activeFocusItem()->objectName() : QString(); };
    EXPECT_EQ(focused(), QStringLiteral("five"));
    QStringList visited;
    // With two controls in the sheet, four Tabs starting from "five" go round twice. If focus
    // leaked out, "opener" or "behind" would appear in the list.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&harness.view(), Qt::Key_Tab);
        visited << focused();
    }
    EXPECT_EQ(visited, (QStringList{"ten", "five", "ten", "five"})) << "Tab stays inside";

    QTest::keyClick(&harness.view(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !sheet->property("visible").toBool(); }));
    EXPECT_TRUE(opener->hasActiveFocus());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
