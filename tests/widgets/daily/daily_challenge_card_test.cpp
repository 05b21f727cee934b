// The daily challenge card offscreen over the composed services and a
// loopback game server: every state it shows (loading, the question, the
// answer with its community line, the completed card, offline practice and
// "Try again"), pictured in "current" light and "earth" dark, answered and
// finished by mouse.
#include "channel_names.h"
#include "message_channel.h"
#include "services/progress/stats_service.h"
#include "services/storage/asset_store.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/question_fixtures.h"
#include "support/fixed_day_clock.h"
#include "support/screen_host.h"
#include "services/shell/first_frame_gate.h"
#include "utils/clock.h"
#include "widgets/daily/daily_challenge_card_state.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;

namespace {

// Replies are scripted, and calls counted, under these names. They have to match what the card
// sends, or a test expecting zero calls would pass without checking the real traffic.
const QString kDaily = QStringLiteral("tamsel_daily_challenge");
const QString kAnswer = QStringLiteral("tamsel_challenge_answer");
const QString kStats = QStringLiteral("tamsel_challenge_stats");

// The root's width feeds the theme's viewWidth, so the size given to CardHost also drives whatever
// depends on that width. The card keeps 16 on each side, so a 420 wide window gives it 388, and
// contentHeight adds the same 32 vertically. The Flickable lets a card taller than the window
// scroll. SnackBarHost comes last so that it is drawn over the card.
const QByteArray kCard = "import QtQuick\nimport Tamsel\n"
                         "Rectangle { id: root; color: TamselTheme.tms.background\n"
                         "  property bool compact: false\n"
                         "  Binding { target: TamselTheme; property: \"viewWidth\"; value: root.width }\n"
                         "  SnackBarQueue { id: cardSnacks }\n"
                         "  Flickable { id: flick; anchors.fill: parent; contentHeight: card.height + 32\n"
                         "    DailyChallengeCard { id: card; x: 16; y: 16; width: flick.width - 32\n"
                         "      compact: root.compact; snacks: cardSnacks } }\n"
                         "  SnackBarHost { queue: cardSnacks } }\n";

// The day the cards run on: the challenge, its completion and "yesterday"
// stay on their days.
std::shared_ptr<FixedDayClock> fixedDay()
{
    // Built on the first call and shared from then on by every CardHost and by todayUtc(). The
    // date a test expects and the date the card and server see therefore come from one object,
    // even when the tests run past midnight.
    static const auto clock = std::make_shared<FixedDayClock>();
    return clock;
}

QString todayUtc()
{
    // Expected dates have to be taken from here and not from the system clock, which would differ
    // from the card's day.
    return fixedDay()->todayUtcText();
}

// The card over a game server of its own; `assets` replaces the shipped bank.
struct CardHost {
    // The order of these members matters. The server takes the clock, the RPC script takes the
    // server, and the host's options read both the server and the clock, so each has to be
    // declared after what it uses.
    std::shared_ptr<Clock> clock = fixedDay();
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    ScreenHost host;
    QStringList shared;

    // Only the silent-server test passes a timeout of its own. The others keep 3000 ms, so a
    // request that got no reply would end well within settledOn()'s wait.
    explicit CardHost(QSize size, std::shared_ptr<AssetStore> assets = {},
                      std::chrono::milliseconds requestTimeout = std::chrono::milliseconds(3000))
        : host(size,
               [this, requestTimeout](AppServices::RootOptions &options) {
                   // The callback reads server and clock through this. Both are declared before
                   // host, so they exist by the time it can run.
                   options.session.endpoint = server.endpoint();
                   options.session.serverKey = server.serverKey();
                   options.session.allowPlainLoopback = true;
                   options.session.requestTimeout = requestTimeout;
                   // The services get the same clock as the fake server, so both agree on which
                   // day is today.
                   options.clock = clock;
               },
               std::move(assets))
    {
        // Stands in for the platform's share channel. It is registered in the constructor body
        // because by then both host and the list it fills have been built.
        host.harness.channels().setHandler(QString::fromLatin1(Channels::share),
                                           [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                                               // Each entry is the method name, a space and the
                                               // "text" argument. A call without a text still
                                               // leaves an entry, ending in the space, so a missing
                                               // text shows up as a failed content check and not as
                                               // a timeout.
                                               shared << method + QLatin1Char(' ')
                                                             + arguments.toMap().value(QStringLiteral("text")).toString();
                                               // The reply reports the text as copied, so the
                                               // sharing code gets a normal result to carry on
                                               // with.
                                               co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("copied")}};
                                           });
    }
    // Today's challenge: question 42 with a source address, carried in the answer.
    Json challenge() const
    {
        // The id appears both here and inside the embedded question, and the two have to stay
        // equal. Test expectations use 42 as the sent question_id and as the seed of the community
        // line.
        Json answer = {{"available", true}, {"challenge_date", todayUtc().toStdString()}, {"question_id", 42}};
        // The text matters to the tests: "legume" is looked for in the shared text, the
        // explanation is compared word for word, and the https source makes the source link
        // appear. Answering rightly is expected to send choice_index 0, so "Lentils" has to stay
        // the right option.
        answer["question"] = Json(questionJson(42, {{"question", "Which of these is a legume?"},
                                                    {"options", {"Lentils", "Rice", "Oats"}},
                                                    {"explanation", "Lentils are the seeds of a legume."},
                                                    {"data_source", "https://example.org/legumes"}}));
        return answer;
    }
    DailyChallengeCardState *state()
    {
        // Looked up by object name on each call, so nothing is kept from an earlier load. The
        // result is null when the tree has no such object, which settledOn() allows for, while
        // tests that use it directly do so after a successful load.
        return host.harness.root()->findChild<DailyChallengeCardState *>(QStringLiteral("dailyState"));
    }
    bool load(bool compact = false)
    {
        // A false return means that the QML did not load. Tests assert on it and print the host's
        // warnings, which should say why.
        if (!host.harness.loadInline(kCard))
            return false;
        // Set once the tree exists, so a compact card starts in the normal layout and is switched
        // by the binding on root.compact.
        host.harness.root()->setProperty("compact", compact);
        return true;
    }
    bool settledOn(const QString &view)
    {
        // Runs the event loop until the view has the given name, since loading and completing go
        // through asynchronous calls. On a timeout it returns false, so callers assert on it
        // before they touch anything belonging to that view.
        return spinUntil([&] { return state() && state()->view() == view; }, 10000);
    }
};

} // namespace

TEST(DailyChallengeCard, LoadingWhileTheServerIsSilent)
{
    // Long enough for both pictures of a spinning circle.
    CardHost card(QSize(420, 300), {}, std::chrono::milliseconds(60000));
    // A stalled reply, unlike an error, gives the card nothing to fall back on, so it has to stay
    // in its loading view until the request times out.
    card.content.queueReply(kDaily, RpcReply::stalled());
    ASSERT_TRUE(card.load()) << card.host.warnings().toStdString();
    ASSERT_NE(card.host.clicks.waitFor(QStringLiteral("dailyLoading")), nullptr);
    EXPECT_EQ(card.state()->view(), QStringLiteral("loading"));
    card.host.pictures(QStringLiteral("daily_loading"));
    // Checked again after the pictures, because taking them uses up time. If the view had changed
    // meanwhile, one of the pictures could show another state.
    EXPECT_EQ(card.state()->view(), QStringLiteral("loading"));
    EXPECT_TRUE(card.host.harness.warnings().isEmpty()) << card.host.warnings().toStdString();
}

TEST(DailyChallengeCard, AsksTheServerOnlyAfterTheFirstFrame)
{
    CardHost card(QSize(420, 900));
    card.content.setAnswer(kDaily, card.challenge());
    FirstFrameGate *gate = card.host.harness.services().firstFrame();
    // The hold has to come before load(). With the gate open, the card could start its request as
    // soon as it was created.
    gate->hold();
    ASSERT_TRUE(card.load()) << card.host.warnings().toStdString();
    auto *after = card.host.harness.root()->findChild<AfterFirstFrame *>();
    ASSERT_NE(after, nullptr);
    // Gives work already queued a chance to run, so that the checks below do not pass merely
    // because the event loop had not turned yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(after->done());
    EXPECT_EQ(card.state()->view(), QStringLiteral("loading"));

    // Nothing else changes between the two states, so the move from "loading" to "available" is
    // the work of the gate.
    gate->release();
    ASSERT_TRUE(card.settledOn(QStringLiteral("available")));
    EXPECT_TRUE(card.content.log.contains(kDaily));
    EXPECT_TRUE(card.host.harness.warnings().isEmpty()) << card.host.warnings().toStdString();
}

TEST(DailyChallengeCard, TodaysChallengeIsAnsweredSharedAndDone)
{
    CardHost card(QSize(420, 900));
    // All three calls are scripted before the load: the challenge itself, the acceptance of the
    // answer and the statistics behind the community line.
    card.content.setAnswer(kDaily, card.challenge());
    card.content.setAnswer(kAnswer, {{"ok", true}});
    card.content.setAnswer(kStats, {{"total_answers", 12}});
    ASSERT_TRUE(card.load()) << card.host.warnings().toStdString();
    ASSERT_TRUE(card.settledOn(QStringLiteral("available")));
    // The caption tells the server's challenge from a practice question, since both use the view
    // name "available".
    EXPECT_EQ(card.host.text(QStringLiteral("dailyCaption")), QStringLiteral("DAILY CHALLENGE"));
    // The view name can change before the options are ready to be seen, so the picture waits for
    // the first option.
    ASSERT_NE(card.host.clicks.waitFor(QStringLiteral("option_0")), nullptr);
    card.host.pictures(QStringLiteral("daily_question"));

    // The second argument chooses whether the right or a wrong option is clicked. Here it is the
    // right one, which gives the choice_index 0 expected below.
    ASSERT_TRUE(card.host.clicks.answer(*card.state()->question().get(), true));
    ASSERT_NE(card.host.clicks.waitFor(QStringLiteral("dailyCommunityLine")), nullptr);
    // A count above one gives the number and a fixed ending for a right answer, so the text can be
    // written out here without working out a seed.
    EXPECT_EQ(card.host.text(QStringLiteral("dailyCommunityLine")), QStringLiteral("12 people answered today. Nice one!"));
    EXPECT_EQ(card.host.text(QStringLiteral("dailyExplanation")), QStringLiteral("Lentils are the seeds of a legume."));
    EXPECT_EQ(card.host.text(QStringLiteral("dailySource")), QStringLiteral("Read the source"));
    // An assertion and not an expectation, because first() on the next line needs at least one
    // payload. It also catches an answer that is sent twice.
    ASSERT_EQ(card.content.calls(kAnswer), 1);
    EXPECT_EQ(card.content.payloads(kAnswer).first(),
              Json({{"challenge_date", todayUtc().toStdString()}, {"question_id", 42}, {"choice_index", 0}}));
    // The options take no second answer.
    QQuickItem *other = card.host.harness.root()->findChild<QQuickItem *>(QStringLiteral("option_1"));
    // A second option that is gone, hidden or disabled passes, so the card may change how it
    // closes the question without breaking the test.
    EXPECT_TRUE(!other || !other->isVisible() || !other->isEnabled());
    card.host.pictures(QStringLiteral("daily_answered"));

    ASSERT_TRUE(card.host.clicks.click(QStringLiteral("dailyShare")));
    // The click returns before the share call has reached the channel handler, so the test waits
    // for the first entry.
    ASSERT_TRUE(spinUntil([&] { return !card.shared.isEmpty(); }));
    EXPECT_TRUE(card.shared.first().contains(QStringLiteral("legume"))) << card.shared.first().toStdString();

    ASSERT_TRUE(card.host.clicks.click(QStringLiteral("dailyDone")));
    ASSERT_TRUE(card.settledOn(QStringLiteral("completed")));
    ASSERT_NE(card.host.clicks.waitFor(QStringLiteral("dailyCompleted")), nullptr);
    EXPECT_EQ(card.host.text(QStringLiteral("dailyCompletedLine")), QStringLiteral("Come back tomorrow."));
    // Read back through the stats service of the running app, so this checks what was recorded and
    // not just what the card displays. Starting from no record, one right answer gives a total of
    // 1.
    const auto record = waitForTask(card.host.harness.services().get<StatsService>()->getDailyChallengeData());
    EXPECT_EQ(record.lastCompletedDate, todayUtc());
    EXPECT_EQ(record.allTimeCorrect, 1);
    card.host.pictures(QStringLiteral("daily_completed"));
    EXPECT_TRUE(card.host.harness.warnings().isEmpty()) << card.host.warnings().toStdString();
}

TEST(DailyChallengeCard, CompactCardWithAStreakAndTheFirstAnswer)
{
    CardHost card(QSize(720, 520));
    // Done yesterday: today's completion makes a two-day streak.
    const QString yesterday
        = fixedDay()->nowUtc().addDays(-1).date().toString(QStringLiteral("yyyy-MM-dd"));
    // Stored before the load so that the card finds it as an earlier record. Its streak of 1 is
    // what today's completion raises to 2.
    card.host.preferences->setString(
        QString::fromLatin1(StatsService::kDailyKey),
        QStringLiteral(R"({"streak":1,"allTimeCompletions":1,"allTimeCorrect":1,"lastCompletedDate":"%1"})")
            .arg(yesterday));
    card.content.setAnswer(kDaily, card.challenge());
    card.content.setAnswer(kAnswer, {{"ok", true}});
    card.content.setAnswer(kStats, {{"total_answers", 1}});
    ASSERT_TRUE(card.load(true)) << card.host.warnings().toStdString();
    ASSERT_TRUE(card.settledOn(QStringLiteral("available")));
    // Answered wrongly on purpose: the streak line below then shows that a completed day counts
    // towards the streak even when the answer was wrong.
    ASSERT_TRUE(card.host.clicks.answer(*card.state()->question().get(), false));
    ASSERT_NE(card.host.clicks.waitFor(QStringLiteral("dailyCommunityLine")), nullptr);
    // The first (wrong) answer of the day picks from the first-answer lines.
    EXPECT_EQ(card.host.text(QStringLiteral("dailyCommunityLine")),
              DailyChallengeTexts::communityLine(1, false, 42));
    // The compact layout shortens the link, which reads "Read the source" on the full card.
    EXPECT_EQ(card.host.text(QStringLiteral("dailySource")), QStringLiteral("Source"));
    card.host.pictures(QStringLiteral("daily_answered_compact"));

    ASSERT_TRUE(card.host.clicks.click(QStringLiteral("dailyDone")));
    ASSERT_TRUE(card.settledOn(QStringLiteral("completed")));
    ASSERT_NE(card.host.clicks.waitFor(QStringLiteral("dailyCompletedLine")), nullptr);
    EXPECT_EQ(card.host.text(QStringLiteral("dailyCompletedLine")), QStringLiteral("2-day daily streak"));
    card.host.pictures(QStringLiteral("daily_completed_streak"));
    EXPECT_TRUE(card.host.harness.warnings().isEmpty()) << card.host.warnings().toStdString();
}

TEST(DailyChallengeCard, OfflinePracticeSendsNothing)
{
    CardHost card(QSize(420, 900));
    // The error is set as the standing reply, so a repeated request would fail too. The shipped
    // bank stays in place and supplies the practice question.
    card.content.setReply(kDaily, RpcReply::error(14, QStringLiteral("unavailable")));
    ASSERT_TRUE(card.load()) << card.host.warnings().toStdString();
    ASSERT_TRUE(card.settledOn(QStringLiteral("available")));
    EXPECT_EQ(card.host.text(QStringLiteral("dailyCaption")), QStringLiteral("DAILY PRACTICE"));
    ASSERT_NE(card.host.clicks.waitFor(QStringLiteral("dailyPracticeNote")), nullptr);
    card.host.pictures(QStringLiteral("daily_practice"));

    ASSERT_TRUE(card.host.clicks.answer(*card.state()->question().get(), true));
    ASSERT_NE(card.host.clicks.waitFor(QStringLiteral("dailyCommunityLine")), nullptr);
    // The wording is left open because the practice question comes from the shipped bank, and its
    // id is not fixed by this test.
    EXPECT_FALSE(card.host.text(QStringLiteral("dailyCommunityLine")).isEmpty());
    // Counted after the community line has appeared, so the answer has been handled by then and a
    // zero does not just mean that it is too early.
    EXPECT_EQ(card.content.calls(kAnswer), 0);
    EXPECT_EQ(card.content.calls(kStats), 0);
    card.host.pictures(QStringLiteral("daily_practice_answered"));
    EXPECT_TRUE(card.host.harness.warnings().isEmpty()) << card.host.warnings().toStdString();
}

TEST(DailyChallengeCard, NothingToPlayOffersTryAgain)
{
    // No bank on the device and no answer from the server.
    auto assets = AssetStore::inMemory({});
    // An empty JSON array is a readable bank with no questions in it, which leaves the card
    // nothing to practise with once the server fails as well.
    assets->put(QStringLiteral("assets/questions.json"), jsonBytes(OrderedJson::array()));
    CardHost card(QSize(420, 400), assets);
    card.content.setReply(kDaily, RpcReply::error(14, QStringLiteral("unavailable")));
    ASSERT_TRUE(card.load()) << card.host.warnings().toStdString();
    ASSERT_TRUE(card.settledOn(QStringLiteral("unavailable")));
    ASSERT_NE(card.host.clicks.waitFor(QStringLiteral("dailyTryAgain")), nullptr);
    card.host.pictures(QStringLiteral("daily_unavailable"));

    // The server answers the second time.
    card.content.setAnswer(kDaily, card.challenge());
    // The same card has to recover without a new load of the QML. The scripted error has been
    // replaced by then, so the click starts a request that succeeds.
    ASSERT_TRUE(card.host.clicks.click(QStringLiteral("dailyTryAgain")));
    ASSERT_TRUE(card.settledOn(QStringLiteral("available")));
    EXPECT_EQ(card.host.text(QStringLiteral("dailyCaption")), QStringLiteral("DAILY CHALLENGE"));
    EXPECT_TRUE(card.host.harness.warnings().isEmpty()) << card.host.warnings().toStdString();
}
