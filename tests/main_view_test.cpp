#include "support/qml_harness.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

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
