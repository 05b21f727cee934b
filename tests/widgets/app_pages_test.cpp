/*
 * Loads an inline QML scene with one StackView nested inside another and checks which of them
 * AppPages.openAppPage pushes onto. One item sits in the inner navigator and another stands
 * outside both; each has an open() function that the test invokes from C++. The boolean result and
 * the two stack depths, read straight after the call with no wait, then show where the page went.
 */
#include "widgets/app_pages.h"

#include "support/qml_harness.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

TEST(AppPagesTest, PushesOntoTheNearestNavigatorAndReturnsAtOnce)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import QtQuick.Controls
import Tamsel
Item {
    property alias outer: outer
    StackView {
        id: outer
        objectName: "outer"
        anchors.fill: parent
        initialItem: Item {
            StackView {
                id: inner
                objectName: "inner"
                anchors.fill: parent
                initialItem: Item {
                    id: innerStart
                    objectName: "innerStart"
                    function open() { return AppPages.openAppPage(innerStart, page) }
                }
            }
        }
    }
    Component { id: page; Rectangle { objectName: "page"; color: "green" } }
    Item { id: loose; objectName: "loose"; function open() { return AppPages.openAppPage(loose, page) } }
}
)")) << harness.warnings().join('\n').toStdString();
    QObject *start = harness.find(QStringLiteral("innerStart"));
    ASSERT_NE(start, nullptr);
    QVariant opened;
    QMetaObject::invokeMethod(start, "open", Q_RETURN_ARG(QVariant, opened));
    EXPECT_TRUE(opened.toBool());
    // A StackView holding just its initialItem has depth 1, so 2 here is the pushed page and 1 on
    // the outer navigator shows it was left alone.
    EXPECT_EQ(harness.find(QStringLiteral("inner"))->property("depth").toInt(), 2);
    EXPECT_EQ(harness.find(QStringLiteral("outer"))->property("depth").toInt(), 1);

    QMetaObject::invokeMethod(harness.find(QStringLiteral("loose")), "open", Q_RETURN_ARG(QVariant, opened));
    EXPECT_FALSE(opened.toBool()); // no navigator above it
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

} // namespace
