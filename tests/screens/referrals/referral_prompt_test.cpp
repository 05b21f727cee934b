// The referrals page's confirmation dialog: what it shows, the answer it
// hands back, and the answers it gives itself when nobody can answer.
#include "screens/referrals/referral_prompt.h"

#include "support/task_wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

TEST(ReferralPromptTest, TheViewsAnswerIsTheAsker)
{
    ReferralPrompt prompt;
    QSignalSpy requests(&prompt, &ReferralPrompt::requested);
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        auto asking = prompt.ask(QStringLiteral("Title"), {QStringLiteral("One"), QStringLiteral("Two")},
                                 QStringLiteral("Confirm"));
        EXPECT_EQ(prompt.title(), QStringLiteral("Title"));
        EXPECT_EQ(prompt.texts(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        EXPECT_EQ(prompt.confirmLabel(), QStringLiteral("Confirm"));
        prompt.answer(yes);
        EXPECT_EQ(waitForTask(std::move(asking)), yes);
    }
    EXPECT_EQ(requests.size(), 2);
    // An answer with nothing asked goes nowhere.
    prompt.answer(true);
}

TEST(ReferralPromptTest, ANewQuestionOrThePagesEndAnswersNo)
{
    auto prompt = std::make_unique<ReferralPrompt>();
    auto first = prompt->ask(QStringLiteral("First"), {}, QStringLiteral("Yes"));
    auto second = prompt->ask(QStringLiteral("Second"), {}, QStringLiteral("Yes"));
    EXPECT_FALSE(waitForTask(std::move(first)));
    EXPECT_EQ(prompt->title(), QStringLiteral("Second"));
    prompt.reset();
    EXPECT_FALSE(waitForTask(std::move(second)));
}
