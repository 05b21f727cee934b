#include "support/qml_harness.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The window holds the page stack; its first page is the brand page.
TEST(MainView, HostsThePageStackWithTheBrandPageFirst)
{
    QmlHarness harness(QSize(640, 400));
    ASSERT_TRUE(harness.loadModuleFile(QStringLiteral("Main.qml"))) << harness.warnings().join('\n').toStdString();
    auto *pages = harness.find<QQuickItem>(QStringLiteral("pages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->property("depth").toInt(), 1);
    EXPECT_EQ(pages->size(), QSizeF(640, 400));
    auto *first = pages->property("currentItem").value<QQuickItem *>();
    auto *title = harness.find<QQuickItem>(QStringLiteral("brandTitle"));
    ASSERT_TRUE(first && title);
    EXPECT_TRUE(first->isAncestorOf(title));
    EXPECT_NE(pages->property("navigator").value<QObject *>(), nullptr);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(MainView, LoadsOffscreenWithoutWarnings)
{
    QmlHarness harness(QSize(640, 400));
    ASSERT_TRUE(harness.loadModuleFile(QStringLiteral("Main.qml"))) << harness.warnings().join('\n').toStdString();
    EXPECT_NE(harness.find(QStringLiteral("brandTitle")), nullptr);
    const QImage image = harness.grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 400));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
