// What a screen reader finds of the real `tamsel` on the accessibility bus
// (run under run-with-accessibility-bus.sh). Each screen adds its tree here.
#include "support/accessibility_tree.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The object lines of a tree that are on screen, without their indentation.
QStringList showing(const QString &tree)
{
    QStringList lines;
    for (const QString &line : tree.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QStringLiteral("hidden")))
            lines.append(line.trimmed());
    }
    return lines;
}

bool hasLine(const QString &tree, const QString &line)
{
    return showing(tree).contains(line);
}

TEST(AccessibilityBus, FrameNamedTamselHoldsThePage)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.start());
    const QString tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("label \"Tamsel\"")); });
    ASSERT_FALSE(tree.isEmpty()) << tamsel.output().constData();
    EXPECT_TRUE(tree.startsWith(QStringLiteral("frame \"Tamsel\""))) << qPrintable(tree);
    EXPECT_TRUE(hasLine(tree, QStringLiteral("label \"Tamsel\" []"))) << qPrintable(tree);
}

} // namespace
