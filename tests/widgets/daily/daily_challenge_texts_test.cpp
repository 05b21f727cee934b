// What the daily challenge card writes: the community result's headline,
// the completed card's line and the source address it offers.
#include "widgets/daily/daily_challenge_texts.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

TEST(DailyChallengeTexts, CommunityLineCountsAndSeededPhrases)
{
    // Above one, the line is the count followed by an ending that depends on whether the answer
    // was right.
    EXPECT_EQ(DailyChallengeTexts::communityLine(2, true, 1), QStringLiteral("2 people answered today. Nice one!"));
    EXPECT_EQ(DailyChallengeTexts::communityLine(5, false, 1),
              QStringLiteral("5 people answered today. Fresh question tomorrow."));

    // Without a count above one, the seed picks a phrase of the matching set,
    // the same one for the same seed, and over many seeds every phrase.
    struct Case {
        // No value means that the count is not known, as opposed to a known 0. The table expects a
        // phrase without a number for both.
        std::optional<qint64> count;
        bool correct;
        QStringList phrases;
    } cases[] = {
        {std::nullopt, true, {"Nice one!", "Got it!", "Spot on.", "Solid call."}},
        {0, false, {"Better luck tomorrow!", "No worries. Tomorrow's a new one.", "Close call.",
                    "Tough one. There's always tomorrow."}},
        {1, true, {"You're the first to answer today. Nice one!", "First answer of the day, and you got it right.",
                   "You kicked off today's challenge. Spot on."}},
        {1, false, {"You're the first to try today's challenge. Tough one!", "First in. Better luck on tomorrow's.",
                    "You were the trailblazer today. Catch the next one.",
                    "First to answer today. The streak's all yours to start."}},
    };
    for (const Case &c : cases) {
        QSet<QString> seen;
        // The seeds are fixed, so the run gives the same result each time. With sets of four
        // phrases or fewer, 64 seeds leave ample room to reach each one.
        for (qint64 seed = 0; seed < 64; ++seed) {
            const QString line = DailyChallengeTexts::communityLine(c.count, c.correct, seed);
            EXPECT_TRUE(c.phrases.contains(line)) << line.toStdString();
            seen.insert(line);
        }
        // Each line was already found in the expected set, so equal sizes mean that every phrase
        // turned up. A phrase added to or removed from the code has to be changed in the table
        // too.
        EXPECT_EQ(seen.size(), c.phrases.size()) << c.phrases.first().toStdString();
        const QString first = DailyChallengeTexts::communityLine(c.count, c.correct, 4711);
        // A call with another answer and seed in between shows that the choice depends on the
        // arguments and not on earlier calls.
        DailyChallengeTexts::communityLine(c.count, !c.correct, 17);
        EXPECT_EQ(DailyChallengeTexts::communityLine(c.count, c.correct, 4711), first);
    }
}

TEST(DailyChallengeTexts, CompletedLineNamesAStreakOfTwoOrMore)
{
    // The values 1 and 2 sit on either side of the change: a single day is not yet called a
    // streak.
    const std::pair<qint64, const char *> cases[] = {
        {0, "Come back tomorrow."}, {1, "Come back tomorrow."}, {2, "2-day daily streak"}, {30, "30-day daily streak"}};
    for (const auto &[streak, line] : cases)
        EXPECT_EQ(DailyChallengeTexts::completedLine(streak), QString::fromLatin1(line)) << streak;
}

TEST(DailyChallengeTexts, OnlyAWebAddressWithAHostIsASource)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://example.org/legumes", true},
        {"http://example.org", true},
        {"ftp://example.org/data", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"The Vegan Cookbook", false},
        {"", false},
    };
    for (const auto &[address, web] : cases)
        EXPECT_EQ(DailyChallengeTexts::sourceUrl(QString::fromLatin1(address)),
                  web ? QString::fromLatin1(address) : QString())
            << address;
}
