/*
 * Guards the fixed choices on the home screen: the quiz categories, split into a lead row and the
 * rest, and the quiz lengths with their button names.
 */
#include "screens/home/home_catalog.h"

#include <QSet>

#include <gtest/gtest.h>

// The dashboard's lead row and its more ones are every category once, in
// the list's order; each key starts one quiz.
TEST(HomeCatalog, LeadAndMoreAreEveryCategoryOnce)
{
    const QList<HomeCategory> all = HomeCatalog::categories();
    EXPECT_EQ(HomeCatalog::leadCategories().size(), HomeCatalog::kLeadCategories);
    // Joining the two parts and comparing with the full list catches a gap, an overlap and a
    // changed order at once.
    EXPECT_EQ(HomeCatalog::leadCategories() + HomeCatalog::moreCategories(), all);
    QSet<QString> keys;
    for (const HomeCategory &category : all) {
        EXPECT_FALSE(category.label.isEmpty()) << category.key.toStdString();
        EXPECT_FALSE(category.icon.isEmpty()) << category.key.toStdString();
        keys.insert(category.key);
    }
    // A set drops duplicates, so equal sizes mean that no two categories share a key.
    EXPECT_EQ(keys.size(), all.size());
    EXPECT_EQ(all.first().key, QStringLiteral("starter_reasons"));
    EXPECT_TRUE(keys.contains(QStringLiteral("all")));
}

TEST(HomeCatalog, LengthsAndTheirButtons)
{
    QList<int> lengths;
    for (const QuizLengthChoice &choice : HomeCatalog::lengthChoices()) {
        lengths << choice.length;
        // The object name is built from the length, for example "home_length_10" for 10.
        EXPECT_EQ(choice.name, QStringLiteral("home_length_%1").arg(choice.length));
        EXPECT_TRUE(choice.label.endsWith(QString::number(choice.length))) << choice.label.toStdString();
    }
    EXPECT_EQ(lengths, (QList<int>{5, 10, 15, 20}));
}
