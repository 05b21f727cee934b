#include "support/qml_harness.h"
#include "support/test_util.h"

#include <QQuickItem>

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
    EXPECT_EQ(at.x(), (800 - 640) / 2 + 24) << "the sheet's padding";
    EXPECT_GT(at.y(), 500);
    const qreal bottom = sheet->property("y").toReal() + sheet->property("height").toReal();
    EXPECT_EQ(bottom, 600);

    QMetaObject::invokeMethod(sheet, "close");
    ASSERT_TRUE(spinUntil([&] { return !sheet->property("visible").toBool(); }));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
