// The bibliography through the accessibility bus alone: a screen reader
// user opens it from the settings page and finds each group as a heading
// with its count and each source with a link as a link it can press.
// (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QStringList linesStartingWith(const QString &tree, const QString &prefix)
{
    QStringList out;
    for (const QString &l : tree.split(QLatin1Char('\n'))) {
        if (l.trimmed().startsWith(prefix))
            out << l.trimmed();
    }
    return out;
}

} // namespace

TEST(AccessibilitySourcesBus, TheBibliographyReadsAsHeadingsAndLinks)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true}}));
    ASSERT_TRUE(tamsel.start());
    tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("page tab \"You\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("page tab"), QStringLiteral("You")));
    tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("\"Account and settings\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Account and settings")));
    const QString settings
        = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("\"View all sources\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("View all sources"))) << qPrintable(settings);

    const QString tree = tamsel.treeWhen(
        [](const QString &t) { return t.contains(QStringLiteral("heading \"Encyclopedic & journalistic, ")); });
    // The five groups in their order, each named with its count.
    const QStringList headings = linesStartingWith(tree, QStringLiteral("heading \""));
    const QStringList groups{"Primary research", "Reviews & reference works", "Government / agency data",
                             "Textbooks & reference works", "Encyclopedic & journalistic"};
    QStringList seen;
    for (const QString &line : headings) {
        for (const QString &group : groups) {
            if (line.startsWith(QStringLiteral("heading \"") + group + QStringLiteral(", ")))
                seen << group;
        }
    }
    EXPECT_EQ(seen, groups) << qPrintable(tree) << tamsel.output().constData();
    // Only the groups are headings on the page, each with a count above 0.
    const QStringList page = tree.mid(tree.indexOf(QStringLiteral("heading \"Primary research, "))).split(QLatin1Char('\n'));
    for (const QString &line : page) {
        if (line.trimmed().startsWith(QStringLiteral("heading \""))) {
            EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral(", [1-9]\\d* entr(y|ies)\"")))) << qPrintable(line);
        }
    }
    EXPECT_FALSE(tree.contains(QStringLiteral("\"Loading sources\""))) << qPrintable(tree);

    // A source with an address is a link a screen reader can press; one
    // without stays text.
    const QString b12 = QStringLiteral("Vitamin B12: Fact Sheet for Health Professionals");
    EXPECT_FALSE(linesStartingWith(tree, QStringLiteral("link \"") + b12 + QLatin1Char('"')).isEmpty()) << qPrintable(tree);
    EXPECT_FALSE(tamsel.actions(QStringLiteral("link"), b12).isEmpty());
    EXPECT_TRUE(linesStartingWith(tree, QStringLiteral("link \"Animal Liberation")).isEmpty()) << qPrintable(tree);
    EXPECT_TRUE(tree.contains(QStringLiteral("\"Animal Liberation: A New Ethics for Our Treatment of Animals\"")));
    ASSERT_TRUE(tamsel.stop());
}
