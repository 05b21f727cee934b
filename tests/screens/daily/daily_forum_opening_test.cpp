// The Daily card's way into the forum, before the forum is read: nothing
// once the card moved on, and a refusal when the edition changed, when the
// day's discussion is no longer the one shown or when no forum is admitted.
// The forum pages themselves open in the Daily journeys.
#include "screens/daily/daily_forum_opening.h"

#include "screens/daily/daily_edition_loader.h"
#include "services/forum/forum_controller.h"
#include "services/learning/published_learning_service.h"
#include "support/discover_releases.h"
#include "support/learning_world.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

const QString kDaily = QStringLiteral("tamsel_daily_challenge");

// The daily answer binding `release`'s fact "b12" with the day's discussion
// open in topic `topicId`.
Json dailyAnswer(LearningReleaseFixture release, qint64 topicId = 77)
{
    OrderedJson learning = discover_releases::dailyLearning(release, "2026-01-15");
    const OrderedJson sections = LearningReleaseFixture::forumSections();
    learning["discussion"] = LearningReleaseFixture::discussion("available", learning, sections, topicId);
    return {{"available", true}, {"challenge_date", "2026-01-15"}, {"question_id", 101},
            {"question", Json(release.snapshotEntry(101).at("question"))}, {"daily_learning", Json(learning)},
            {"forum_sections", Json(sections)}};
}

// The message a refusal gives; "" when there was none.
QString refusal(QCoro::Task<std::optional<DailyForumTarget>> opening)
{
    try {
        waitForTask(std::move(opening));
    } catch (const AppError &error) {
        return error.userMessage();
    }
    return {};
}

class DailyForumOpeningTest : public ::testing::Test {
public:
    void SetUp() override
    {
        world.content.publishLearning(release);
        world.content.setAnswer(kDaily, dailyAnswer(release));
        loader.start(std::nullopt);
        ASSERT_TRUE(spinUntil([&] { return !loader.loading(); }, 10000));
        ASSERT_TRUE(loader.edition().has_value());
        shown = *loader.edition();
    }

    LearningWorld world;
    LearningReleaseFixture release = discover_releases::daily();
    DailyEditionLoader loader{{.contentSync = world.sync, .learning = world.learning, .lifecycle = nullptr,
                               .clock = world.clock}};
    std::optional<DailyLearningEdition> shown;
};

} // namespace

TEST_F(DailyForumOpeningTest, NothingOnceTheCardMovedOn)
{
    // Current when it starts, gone by the time the server answered.
    int asked = 0;
    DailyForumOpening opening(&loader, nullptr, [&asked] { return ++asked == 1; });
    const int before = world.content.calls(kDaily);
    EXPECT_FALSE(waitForTask(opening.open(*shown, QString())).has_value());
    EXPECT_EQ(world.content.calls(kDaily), before + 1);

    DailyForumOpening never(&loader, nullptr, [] { return false; });
    EXPECT_FALSE(waitForTask(never.open(*shown, QStringLiteral("recipes"))).has_value());
    EXPECT_EQ(world.content.calls(kDaily), before + 1);
}

TEST_F(DailyForumOpeningTest, RefusedWhenTheEditionOrItsDiscussionChangedOrNoForumIsAdmitted)
{
    struct Case {
        const char *name;
        std::function<void(DailyForumOpeningTest &)> script;
        QString sectionKey;
        QString refusal;
    };
    const Case cases[] = {
        {"the discussion moved to another topic",
         [](DailyForumOpeningTest &t) { t.world.content.setAnswer(kDaily, dailyAnswer(t.release, 78)); }, QString(),
         QStringLiteral("This exact Daily discussion is unavailable.")},
        {"no forum, the discussion", [](DailyForumOpeningTest &) {}, QString(),
         QStringLiteral("Public community reading is not admitted.")},
        {"no forum, a section", [](DailyForumOpeningTest &) {}, QStringLiteral("recipes"),
         QStringLiteral("Public community reading is not admitted.")},
        // Last: the learning service keeps the newer release from then on.
        {"another edition",
         [](DailyForumOpeningTest &t) {
             LearningReleaseFixture revised = discover_releases::daily("1.2.4");
             t.world.content.publishLearning(revised);
             t.world.content.setAnswer(kDaily, dailyAnswer(revised));
         },
         QString(), QStringLiteral("The Daily edition is no longer available.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        world.content.publishLearning(release);
        world.content.setAnswer(kDaily, dailyAnswer(release));
        c.script(*this);
        DailyForumOpening opening(&loader, nullptr, [] { return true; });
        EXPECT_EQ(refusal(opening.open(*shown, c.sectionKey)), c.refusal);
    }
}
