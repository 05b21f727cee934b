/*
 * Follows a thumbs vote from QuestionFeedbackRowState through a QuestionFeedbackLink and
 * ContentSyncService to a loopback game server, and back to what it leaves behind: the row's text,
 * the stored question id, an analytics event and a mail link. VoteServer builds that chain with
 * fakes at its edges, and row() hands out a started state on top of it. Most tests call _vote()
 * and wait for its task; two put the QML row on screen over the same link. A stored id hides the
 * row on a later visit, so tests and table cases each build their own VoteServer.
 */
#include "widgets/question/question_feedback_row_state.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "message_channel.h"
#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/preferences_store.h"
#include "support/analytics_fixtures.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/memory_secure_storage.h"
#include "support/qml_harness.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;
using Shown = QuestionFeedbackRowState::Shown;

namespace {

const QString kFeedbackRpc = QStringLiteral("tamsel_question_feedback");
// The preferences key of a string list holding the ids of confirmed questions in decimal, a new
// one added at the end.
const QString kStoredKey = QStringLiteral("q_feedback_confirmed_ids_v2");
const QString kRetry = QStringLiteral("Couldn’t confirm feedback. Tap a thumb to retry.");

// The row's services over a loopback game server speaking the vote RPC.
// The vote's time limit runs in real time and also covers the first device
// authentication, so it is roomy here; `hurried` is the same gateway over the
// same session with a short limit, for the case where running out of time is
// the point (its answer never comes, so nothing races the limit).
struct VoteServer {
    static constexpr std::chrono::milliseconds kRoomy{10000};
    static constexpr std::chrono::milliseconds kShort{300};

    // The order of these members matters, as they are initialised from top to bottom: the server
    // takes the clock, the content RPCs take the server, the storage takes the channels, and the
    // device ids take the preferences.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage{channels};
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<DeviceIdService> deviceIds
        = std::make_shared<DeviceIdService>(preferences, std::make_shared<SeededRandom>(9));
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    std::shared_ptr<NakamaService> session;
    std::shared_ptr<ContentSyncService> sync;
    std::shared_ptr<QuestionFeedbackLink> link;
    std::shared_ptr<QuestionFeedbackLink> hurried;
    // The URLs handed to the launcher channel, in order of arrival.
    QStringList launched;
    // What the launcher channel answers. It is read when a launch arrives, so a test can change it
    // between two launches.
    bool mailOpens = true;

    // `configured` false: a build that names no game server.
    explicit VoteServer(bool configured = true)
    {
        NakamaServiceOptions o;
        // An empty endpoint is how the session learns that there is no game server; the rest of
        // the chain is built the same way in both cases.
        o.endpoint = configured ? server.endpoint() : QString();
        o.serverKey = server.serverKey();
        // The fake server is reached over plain loopback, which the session has to be told to
        // accept.
        o.allowPlainLoopback = true;
        o.requestTimeout = std::chrono::milliseconds(2000);
        o.preferences = preferences;
        o.secureStore = std::make_shared<SecureStore>(channels);
        // The server, the session, the analytics and both gateways share this one clock, so they
        // agree on the time.
        o.clock = clock;
        o.random = std::make_shared<SeededRandom>(4);
        session = std::make_shared<NakamaService>(deviceIds, o);
        // Stands in for the platform's URL opener. The handler captures this, so a VoteServer has
        // to stay where it was built for as long as its channels are in use.
        channels->setHandler(QString::fromLatin1(Channels::urlLauncher),
                             [this](QString, QVariant arguments) -> QCoro::Task<QVariant> {
                                 launched << arguments.toMap().value(QStringLiteral("url")).toString();
                                 co_return mailOpens;
                             });
        // Creation is asynchronous; waiting here means that both links get a finished service.
        const auto analytics = waitForTask(AnalyticsService::create(
            {.preferences = preferences, .sink = sink, .clock = clock, .random = RandomSource::secure()}));
        // Builds a gateway and a link around it that differ from the other pair in the time limit
        // alone. Session, device ids, analytics and preferences are shared, so a vote through
        // either link ends up in the same store and the same sink.
        const auto linkWith = [&](std::chrono::milliseconds feedbackTimeout) {
            ContentSyncOptions s;
            s.preferences = preferences;
            s.clock = clock;
            s.feedbackTimeout = feedbackTimeout;
            auto gateway = std::make_shared<ContentSyncService>(session, s);
            return std::make_pair(gateway, std::make_shared<QuestionFeedbackLink>(QuestionFeedbackLink::Parts{
                                               .contentSync = gateway,
                                               .deviceIds = deviceIds,
                                               .analytics = analytics,
                                               .launcher = std::make_shared<UserFeedbackLauncher>(channels),
                                               .preferences = preferences,
                                           }));
        };
        std::tie(sync, link) = linkWith(kRoomy);
        // Just the link is kept; its gateway was handed over in the Parts.
        hurried = linkWith(kShort).second;
        // The default answer is a fresh, recorded vote. Tests replace it with setAnswer() or put a
        // single reply in front of it with queueReply().
        content.setAnswer(kFeedbackRpc, Json{{"ok", true}, {"duplicate", false}});
    }

    // Gives the caller a state that is ready to be read: link, question id and quiz type are set
    // before start(), and the tests look at shown() right after this returns, with no wait.
    // Without `over` the state uses the roomy link. The link is passed as a raw pointer that
    // VoteServer owns, so a row has to be destroyed before its VoteServer; declaring it later in
    // the test takes care of that.
    std::unique_ptr<QuestionFeedbackRowState> row(qint64 questionId, const QString &quizType = QStringLiteral("standard"),
                                                  QuestionFeedbackLink *over = nullptr)
    {
        auto state = std::make_unique<QuestionFeedbackRowState>();
        state->setDeps({.link = over ? over : link.get()});
        state->setQuestionId(questionId);
        state->setProperty("quizType", quizType);
        state->start();
        return state;
    }
    // A key that was never written reads as an empty list.
    QStringList stored() const { return preferences->getStringList(kStoredKey).value_or(QStringList()); }
};

} // namespace

// Walks one vote through all its effects in turn: the RPC payload, the thanks, the stored id, the
// event, the mail in both outcomes, and the row's absence on a second visit.
TEST(QuestionFeedbackRow, ARecordedVoteThanksStoresLogsAndOffersTheMail)
{
    VoteServer votes;
    auto row = votes.row(12, QStringLiteral("daily"));
    ASSERT_EQ(row->shown(), Shown::Thumbs);
    waitForTask(row->_vote(QStringLiteral("down")));
    // On the wire the verdict is a number, -1 for down and 1 for up, while the event and the mail
    // carry the word.
    EXPECT_EQ(votes.content.payloads(kFeedbackRpc), QList<Json>{Json({{"question_id", 12}, {"verdict", -1}})});
    EXPECT_EQ(row->shown(), Shown::Thanks);
    EXPECT_EQ(row->confirmedText(), QStringLiteral("Thanks for the feedback!"));
    EXPECT_EQ(row->detailsRating(), QStringLiteral("down"));
    EXPECT_EQ(votes.stored(), QStringList{QStringLiteral("12")});
    // The event may reach the sink after the vote's task has finished, so it is waited for
    // separately.
    ASSERT_TRUE(spinUntil([&] { return votes.sink->named(QStringLiteral("q_thumbs")).size() == 1; }));
    const RecordedEvent thumbs = votes.sink->named(QStringLiteral("q_thumbs")).first();
    EXPECT_EQ(thumbs.value(QStringLiteral("question_id")), QVariant(qint64(12)));
    EXPECT_EQ(thumbs.value(QStringLiteral("verdict")), QVariant(QStringLiteral("down")));
    EXPECT_EQ(thumbs.value(QStringLiteral("quiz_type")), QVariant(QStringLiteral("daily")));

    // The mail names the question; a mail program that does not open says so.
    QSignalSpy snack(row.get(), &QuestionFeedbackRowState::snackRequested);
    // The first launch is answered with true and must raise no message; the second, after
    // mailOpens is cleared, must raise exactly one.
    waitForTask(row->_openDetails());
    ASSERT_EQ(votes.launched.size(), 1);
    EXPECT_EQ(votes.launched.first(), UserFeedbackLauncher::questionDetailsUri(12, QStringLiteral("daily"), QStringLiteral("down")));
    EXPECT_EQ(snack.size(), 0);
    votes.mailOpens = false;
    waitForTask(row->_openDetails());
    ASSERT_EQ(snack.size(), 1);
    EXPECT_EQ(snack.first().at(0).toString(), QStringLiteral("Could not open your email app. Try Settings → Feedback."));
    EXPECT_EQ(snack.first().at(1).toInt(), 4000);
    // The flag is cleared after a failed launch too, otherwise the details could not be asked for
    // again.
    EXPECT_FALSE(row->openingDetails());

    // A later visit to the same question shows no row at all.
    auto again = votes.row(12);
    EXPECT_EQ(again->shown(), Shown::Nothing);
    waitForTask(again->_vote(QStringLiteral("up")));
    // Still the one call from the first vote: on a question that is already stored, _vote()
    // returns without sending.
    EXPECT_EQ(votes.content.calls(kFeedbackRpc), 1);
}

// A duplicate means that the server already had this vote. It counts as confirmed and is stored,
// but it is not logged again and offers no mail, so detailsRating() is empty.
TEST(QuestionFeedbackRow, ADuplicateIsConfirmedWithoutMailOrEvent)
{
    VoteServer votes;
    votes.preferences->setStringList(kStoredKey, {QStringLiteral("3")});
    votes.content.setAnswer(kFeedbackRpc, Json{{"ok", true}, {"duplicate", true}});
    auto row = votes.row(5);
    waitForTask(row->_vote(QStringLiteral("up")));
    EXPECT_EQ(row->shown(), Shown::Thanks);
    EXPECT_EQ(row->confirmedText(), QStringLiteral("Feedback already received."));
    EXPECT_EQ(row->detailsRating(), std::nullopt);
    // The id 3 was there beforehand; the new id is added after it and does not replace the list.
    EXPECT_EQ(votes.stored(), (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    // Lets queued work run first, so that an event on its way would be seen before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(votes.sink->named(QStringLiteral("q_thumbs")).isEmpty());
}

// Anything short of a clear answer leaves the thumbs with the retry line;
// a retry that is confirmed clears it.
TEST(QuestionFeedbackRow, AnUnconfirmedVoteCanBeRetried)
{
    struct Case {
        const char *name;
        RpcReply reply;
        bool outOfTime;
    } cases[] = {
        {"no duplicate flag", RpcReply::ok(QStringLiteral(R"({"ok":true})")), false},
        {"ok not true", RpcReply::ok(QStringLiteral(R"({"ok":false,"duplicate":false})")), false},
        {"refused", RpcReply::error(13, QStringLiteral("internal")), false},
        {"no answer in time", RpcReply::stalled(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the retry stores the id 7 and a shared store would hide
        // the next case's row.
        VoteServer votes;
        // Used up by the first call, so the retry below gets the default answer and is confirmed.
        votes.content.queueReply(kFeedbackRpc, c.reply);
        // The stalled reply never comes, so this case goes through the hurried link and ends after
        // 300 ms instead of 10 seconds.
        auto row = votes.row(7, QStringLiteral("standard"), c.outOfTime ? votes.hurried.get() : nullptr);
        QList<QString> status;
        // Connected before the vote starts, to catch the sending text: by the time the task is
        // done it has been replaced by the retry line.
        QObject::connect(row.get(), &QuestionFeedbackRowState::voteChanged, [&] { status << row->statusText(); });
        waitForTask(row->_vote(QStringLiteral("up")));
        EXPECT_EQ(status.first(), QStringLiteral("Sending feedback…"));
        EXPECT_EQ(row->shown(), Shown::Thumbs);
        EXPECT_EQ(row->statusText(), kRetry);
        // An unconfirmed vote must not be stored, or the question would count as answered and
        // could not be retried on a later visit.
        EXPECT_TRUE(votes.stored().isEmpty());
        // The retry is not racing a short limit: an answer in time is not the point.
        row->setDeps({.link = votes.link.get()});
        waitForTask(row->_vote(QStringLiteral("up")));
        EXPECT_EQ(row->shown(), Shown::Thanks);
        EXPECT_FALSE(row->failed());
        EXPECT_EQ(row->statusText(), QString());
        EXPECT_EQ(votes.stored(), QStringList{QStringLiteral("7")});
    }
}

// While a vote runs the thumbs do nothing; a late answer for the previous
// question is stored but leaves the new question's row alone.
TEST(QuestionFeedbackRow, OneVoteAtATimeAndLateAnswersStayWithTheirQuestion)
{
    VoteServer votes;
    auto row = votes.row(12);
    bool voted = false;
    // Wraps the vote so that `voted` shows it ran to its end. The lambda is a coroutine that uses
    // its captures after it is resumed, so it is kept in a named variable that outlives the task.
    auto vote = [&]() -> QCoro::Task<> {
        QCoro::Task<> voting = row->_vote(QStringLiteral("up"));
        co_await std::move(voting);
        voted = true;
    };
    // A QCoro task runs up to its first suspension when it is called, so sending() is already true
    // on the next line though nothing has been waited for.
    auto running = vote();
    ASSERT_TRUE(row->sending());
    // Returns without sending, as the payload check below shows: the list holds the up vote and no
    // down vote.
    waitForTask(row->_vote(QStringLiteral("down")));
    // The question changes while the vote for 12 is still out. The row starts afresh for 13, with
    // thumbs and no sending state.
    row->setQuestionId(13);
    EXPECT_EQ(row->shown(), Shown::Thumbs);
    EXPECT_FALSE(row->sending());
    waitForTask(std::move(running));
    EXPECT_TRUE(voted);
    // The answer is filed under the question it was asked for: 12 is sent and stored, and 13 stays
    // unconfirmed with no status text.
    EXPECT_EQ(votes.content.payloads(kFeedbackRpc), QList<Json>{Json({{"question_id", 12}, {"verdict", 1}})});
    EXPECT_EQ(votes.stored(), QStringList{QStringLiteral("12")});
    EXPECT_EQ(row->shown(), Shown::Thumbs);
    EXPECT_FALSE(row->confirmed());
    EXPECT_EQ(row->statusText(), QString());
}

// With no game server in the build a vote could never be sent: the row
// offers no thumbs, says nothing, and a vote asked for anyway sends and
// stores nothing.
TEST(QuestionFeedbackRow, WithoutAGameServerNoThumbsAreOffered)
{
    VoteServer votes(false);
    auto row = votes.row(12);
    EXPECT_FALSE(row->offered());
    EXPECT_EQ(row->shown(), Shown::Nothing);
    // Calls the vote directly, as no thumb is there to press; the state itself has to turn it
    // down.
    waitForTask(row->_vote(QStringLiteral("up")));
    EXPECT_EQ(row->shown(), Shown::Nothing);
    EXPECT_FALSE(row->sending());
    EXPECT_FALSE(row->failed());
    EXPECT_EQ(row->statusText(), QString());
    EXPECT_TRUE(votes.stored().isEmpty());
    EXPECT_EQ(votes.content.calls(kFeedbackRpc), 0);

    // On screen the row takes no room and holds no thumb to press.
    QmlHarness harness(QSize(420, 200));
    // Provided before the QML is loaded, so that the row on screen works with this VoteServer's
    // link.
    harness.services().locator().provide<QuestionFeedbackLink>(votes.link, false);
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Rectangle { color: TamselTheme.tms.background\n"
                                   "  QuestionFeedbackRow { objectName: \"row\"; width: parent.width; questionId: 21 } }\n"))
        << harness.warnings().join('\n').toStdString();
    auto *item = harness.find<QQuickItem>(QStringLiteral("row"));
    auto *state = item->findChild<QuestionFeedbackRowState *>(QStringLiteral("feedbackRowState"));
    ASSERT_NE(state, nullptr);
    // Waits until the stored ids have been looked up and do not include 21, so that showing
    // nothing is due to the missing server and not to an earlier vote.
    ASSERT_TRUE(spinUntil([&] { return state->voted() == QuestionFeedbackRowState::Voted::no; }));
    EXPECT_EQ(state->shown(), Shown::Nothing);
    EXPECT_EQ(item->height(), 0);
    QQuickItem *thumb = item->findChild<QQuickItem *>(QStringLiteral("thumbUp"));
    // The row may either not create the thumb or keep it hidden; both are accepted.
    EXPECT_TRUE(!thumb || !thumb->isVisible());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Question 4 is stored, so a working read would show nothing. With reads failing the row shows the
// thumbs: it would rather ask twice than lose the vote. The id is written before the failure is
// switched on.
TEST(QuestionFeedbackRow, AnUnreadableStoreCountsAsNotVoted)
{
    VoteServer votes;
    votes.preferences->setStringList(kStoredKey, {QStringLiteral("4")});
    votes.preferences->setFailReads(true);
    auto row = votes.row(4);
    EXPECT_EQ(row->shown(), Shown::Thumbs);
}

// The row in QML: the thumb is clicked twice quickly and the vote reaches
// the server once; the thanks replace the thumbs.
TEST(QuestionFeedbackRow, AClickedThumbVotesOnce)
{
    VoteServer votes;
    QmlHarness harness(QSize(420, 200));
    harness.services().locator().provide<QuestionFeedbackLink>(votes.link, false);
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Rectangle { color: TamselTheme.tms.background\n"
                                   "  property alias row: row\n"
                                   "  QuestionFeedbackRow { id: row; objectName: \"row\"; width: parent.width;"
                                   " y: 40; questionId: 21 } }\n"))
        << harness.warnings().join('\n').toStdString();
    auto *row = harness.find<QQuickItem>(QStringLiteral("row"));
    auto *state = row->findChild<QuestionFeedbackRowState *>(QStringLiteral("feedbackRowState"));
    ASSERT_TRUE(spinUntil([&] { return state->shown() == Shown::Thumbs; }));
    QQuickItem *thumb = nullptr;
    // The state can offer thumbs before the item exists or has been laid out, and the click point
    // below is worked out from its size, so a width above 0 is waited for as well.
    ASSERT_TRUE(spinUntil([&] {
        thumb = row->findChild<QQuickItem *>(QStringLiteral("thumbUp"));
        return thumb && thumb->isVisible() && thumb->width() > 0;
    }));
    const QPoint centre = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2)).toPoint();
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, centre);
    // Uses the point taken before the first click, so it lands where the thumb stood even if the
    // row has changed since.
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(spinUntil([&] { return state->shown() == Shown::Thanks; }));
    // One call for two clicks: the second is dropped, either because a vote is running or because
    // the question is already confirmed.
    EXPECT_EQ(votes.content.calls(kFeedbackRpc), 1);
    EXPECT_EQ(votes.content.payloads(kFeedbackRpc).first(), Json({{"question_id", 21}, {"verdict", 1}}));
    EXPECT_TRUE(row->findChild<QQuickItem *>(QStringLiteral("feedbackDetails"))->isVisible());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
