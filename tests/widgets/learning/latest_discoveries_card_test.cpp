// The latest-discoveries card offscreen over the composed services, its bank
// holding a synced bundle with questions introduced today: the count and
// play label, questions of a later day left out, one short quiz of them
// started however often the button is pressed, pictured in "current" light
// and "earth" dark.
#include "providers/quiz_provider.h"
#include "models/quiz/quiz_state.h"
#include "services/storage/preferences_store.h"
#include "support/fixed_day_clock.h"
#include "support/question_fixtures.h"
#include "support/screen_host.h"
#include "utils/canonical_json.h"
#include "utils/compact_json.h"
#include "utils/friendly_date.h"
#include "widgets/learning/latest_discoveries_card_state.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The handler of onQuizReady adds one to the root's `ready`, so a test can poll a plain property
// to learn that a quiz was started. The card sits 16 from the left and is 32 narrower than the
// root: in a view 480 wide it gets 448, with equal margins.
const QByteArray kCard = "import QtQuick\nimport Tamsel\n"
                         "Rectangle { id: root; color: TamselTheme.tms.background\n"
                         "  property int ready: 0\n"
                         "  Binding { target: TamselTheme; property: \"viewWidth\"; value: root.width }\n"
                         "  SnackBarQueue { id: cardSnacks }\n"
                         "  LatestDiscoveriesCard { objectName: \"card\"; x: 16; y: 16; width: root.width - 32\n"
                         "    snacks: cardSnacks; onQuizReady: root.ready++ }\n"
                         "  SnackBarHost { queue: cardSnacks } }\n";

// The static makes this one clock for the whole process. The dates in the bundle, the clock handed
// to the services and the date expected in the count line all come from it, so they agree on which
// day is today.
std::shared_ptr<FixedDayClock> fixedDay()
{
    static const auto clock = std::make_shared<FixedDayClock>();
    return clock;
}

// The bank dates introductions by its clock's day (UTC).
QDate clockToday()
{
    return fixedDay()->nowUtc().date();
}

// A synced bundle: `today` questions introduced today and `later` introduced
// tomorrow.
void cacheBundle(PreferencesStore &preferences, const QString &folder, int today, int later)
{
    const QDate day = clockToday();
    OrderedJson bundle = OrderedJson::array();
    for (int i = 0; i < today + later; ++i) {
        // The first `today` indexes get today's date and the rest tomorrow's. With 7 and 2, ids
        // 990000 to 990006 are of today and 990007 and 990008 of tomorrow; the id bounds checked
        // in the quiz test rest on this order.
        const QDate introduced = i < today ? day : day.addDays(1);
        bundle.push_back(questionJson(990000 + i, {{"category", "nutrition"},
                                                   {"introduced_on", introduced.toString(Qt::ISODate).toStdString()}}));
    }
    // The same bytes go to the file and into the digest below, so the stored checksum matches what
    // is on disk.
    const QByteArray text = QByteArray::fromStdString(compactJson(bundle));
    QFile file(folder + QStringLiteral("/questions_cache.json"));
    // A failed ASSERT returns from this function at once, before any preference is written, so the
    // preferences never describe a bundle that could not be stored.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    preferences.setString(QStringLiteral("cached_release_version"), QStringLiteral("1"));
    preferences.setString(QStringLiteral("cached_release_checksum"),
                          contentDigest(std::string_view(text.constData(), size_t(text.size()))));
    preferences.setString(QStringLiteral("cached_release_published_at"), fixedDay()->nowUtc().toString(Qt::ISODate));
}

// The folder is declared before the host, so it is made first and removed last: the services never
// outlive the directory they were pointed at. The callbacks capture `this`, so a CardHost has to
// stay where it was built.
struct CardHost {
    QTemporaryDir cache;
    std::unique_ptr<ScreenHost> host;

    CardHost(QSize size, int today, int later)
    {
        host = std::make_unique<ScreenHost>(
            size,
            [this](AppServices::RootOptions &options) {
                // This is the folder the preferences callback below writes questions_cache.json
                // into; with two different folders the seeded bundle would not be found.
                options.contentSync.cacheFolder = cache.path();
                options.clock = fixedDay();
            },
            std::shared_ptr<AssetStore>(),
            [this, today, later](PreferencesStore &preferences) { cacheBundle(preferences, cache.path(), today, later); });
    }
    LatestDiscoveriesCardState *state()
    {
        // Looked up afresh on each call, and null when no such child exists, for instance before
        // the card is loaded. Tests call shown() first and then use the result without a check.
        return host->harness.root()->findChild<LatestDiscoveriesCardState *>(QStringLiteral("latestDiscoveriesState"));
    }
    bool shown()
    {
        // A failed load ends here without waiting. Otherwise the state is polled for up to ten
        // seconds, with the null test ahead of the call on it.
        return host->harness.loadInline(kCard) && spinUntil([&] { return state() && state()->shown(); }, 10000);
    }
};

} // namespace

TEST(LatestDiscoveriesCard, SevenOfTodayMakeOneQuizOfFive)
{
    CardHost card(QSize(480, 400), 7, 2);
    ASSERT_TRUE(card.shown()) << card.host->warnings().toStdString();
    const QString today = friendlyDate(clockToday());
    ASSERT_NE(card.host->clicks.waitFor(QStringLiteral("latestDiscoveriesPlay")), nullptr);
    // The count line tells all seven questions of today, not nine with tomorrow's two, while the
    // play label stops at the quiz length of five.
    EXPECT_EQ(card.host->text(QStringLiteral("latestDiscoveriesCount")), QStringLiteral("7 questions • Added ") + today);
    EXPECT_EQ(card.host->text(QStringLiteral("latestDiscoveriesPlay")), QStringLiteral("Play 5 discoveries"));
    card.host->pictures(QStringLiteral("latest_discoveries_480"));
    card.host->harness.view().resize(1280, 400);
    card.host->pictures(QStringLiteral("latest_discoveries_1280"));

    // The bank is at hand, so the quiz is ready within the press.
    ASSERT_TRUE(card.host->clicks.click(QStringLiteral("latestDiscoveriesPlay")));
    // `ready` reaching 1 marks the end of the opening, so only after this wait can the card be
    // expected to have left its opening state and to have its button enabled again.
    ASSERT_TRUE(spinUntil([&] { return card.host->harness.root()->property("ready").toInt() == 1; }, 10000));
    EXPECT_FALSE(card.state()->opening());
    EXPECT_TRUE(card.host->find(QStringLiteral("latestDiscoveriesPlay"))->isEnabled());

    // Taken from the card's own services, so the quiz examined here is the one the press started.
    const auto provider = card.host->harness.services().get<QuizProvider>();
    ASSERT_TRUE(provider->state());
    ASSERT_EQ(provider->state()->questions().size(), 5);
    for (const QuestionPtr &question : provider->state()->questions()) {
        EXPECT_GE(question->id, 990000);
        // 990007 is 990000 + 7, the first id dated tomorrow.
        EXPECT_LT(question->id, 990007) << "a question of tomorrow was asked";
    }
    EXPECT_TRUE(card.host->harness.warnings().isEmpty()) << card.host->warnings().toStdString();
}

TEST(LatestDiscoveriesCard, OneQuestionIsSingular)
{
    // Three questions of tomorrow surround the single one of today: counting them too would give 4
    // and the plural.
    CardHost card(QSize(480, 400), 1, 3);
    ASSERT_TRUE(card.shown()) << card.host->warnings().toStdString();
    EXPECT_TRUE(card.state()->countLine().startsWith(QStringLiteral("1 question • Added ")));
    EXPECT_EQ(card.state()->playLabel(), QStringLiteral("Play 1 discovery"));
    EXPECT_TRUE(card.host->harness.warnings().isEmpty()) << card.host->warnings().toStdString();
}

// The label comes from a static function of the count alone, so no host is needed. Counts up to
// five are shown as they are, and 12 gives 5.
TEST(LatestDiscoveriesCard, PlayLabelCountsAtMostFive)
{
    const struct {
        qint64 count;
        const char *label;
    } cases[] = {{1, "Play 1 discovery"}, {2, "Play 2 discoveries"}, {4, "Play 4 discoveries"},
                 {5, "Play 5 discoveries"}, {12, "Play 5 discoveries"}};
    for (const auto &c : cases)
        EXPECT_EQ(LatestDiscoveriesCardState::discoveriesPlayLabel(c.count), QString::fromUtf8(c.label)) << c.count;
}
