/*
 * Checks how a quiz round turns shown questions, answers and app state changes into events, and
 * which properties of a question may be published. Journey tests prepare an attempt from a
 * question context, show and answer it, and read the events from a recording sink, while time
 * comes from a counter moved by hand. An attempt has to be prepared before the round accepts an
 * answer, and closing the round ends that. Context tests need no service: they build a context
 * from a record and look at which properties are present.
 */
#include "support/analytics_fixtures.h"
#include "support/question_fixtures.h"
#include "utils/canonical_json.h"
#include "services/analytics/question_analytics.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using ordered_json = OrderedJson;

namespace {

// Holds one service, one lifecycle and one time counter, shared by all journeys a test makes.
class QuestionAnalyticsTest : public ::testing::Test {
protected:
    // Default member initialisers run before this body, so the sink already exists when the
    // options take it. The fake clock is not kept, because think and dwell times are read from the
    // micros counter instead.
    QuestionAnalyticsTest()
    {
        AnalyticsService::Options options;
        options.preferences = PreferencesStore::inMemory();
        options.sink = sink;
        options.clock = std::make_shared<FakeClock>();
        options.random = std::make_shared<SeededRandom>(3);
        options.platform = testAnalyticsPlatform();
        analytics = waitForTask(AnalyticsService::create(options));
    }

    // The classic quiz's journey unless told otherwise.
    std::unique_ptr<QuizAnalyticsJourney> journey(const QString &quizType = QStringLiteral("showstopper"),
        bool logShown = true, bool logAnswered = true,
        std::optional<QString> answeredQuizType = QStringLiteral("standard"))
    {
        // The lambda captures this and reads micros anew at each call, so the journey sees every
        // later advance(). It must not outlive the fixture.
        return std::make_unique<QuizAnalyticsJourney>(
            analytics, quizType, logShown, logAnswered, answeredQuizType, lifecycle, [this] { return micros; });
    }

    // Coarser durations convert to microseconds on their own, so advance(2s) adds 2,000,000.
    void advance(std::chrono::microseconds by) { micros += by.count(); }

    // Returns a new list at each call, so a reference to one of its elements must not be kept past
    // the statement.
    QList<RecordedEvent> answered() const { return sink->named(QStringLiteral("quiz_question_answered")); }

    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    AnalyticsServicePtr analytics;
    // Starts in the foreground, so time counts from shown() on unless a test changes the state
    // first.
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    // Microseconds. Starting at five seconds and not at zero means that expected times only come
    // out right as differences.
    qint64 micros = 5'000'000;
};

// Builds a match question with the given number of pairs, l0 with r0 and so on. The number
// matters, because an answer is right only when it reaches that count.
ordered_json matchQuestion(int pairs)
{
    ordered_json list = ordered_json::array();
    for (int i = 0; i < pairs; ++i)
        list.push_back({ { "left", "l" + std::to_string(i) }, { "right", "r" + std::to_string(i) } });
    return { { "type", "match" }, { "match_pairs", list } };
}

// Builds a rank question whose values rise with the index, so the items are listed in ascending
// order.
ordered_json rankQuestion(int items)
{
    ordered_json list = ordered_json::array();
    for (int i = 0; i < items; ++i)
        list.push_back({ { "label", "i" + std::to_string(i) }, { "value", i } });
    return { { "type", "rank" }, { "rank_items", list } };
}

const ordered_json kSlider = { { "type", "slider" }, { "slider_min", 0 }, { "slider_max", 100 },
    { "slider_answer", 40 }, { "slider_step", 1 }, { "slider_tolerance", 5 } };

} // namespace

// The attempt never gets shown(), so the answer has to make up for it. The sink then holds the
// shown event first and the answered one second, as if the question had been drawn just then.
TEST_F(QuestionAnalyticsTest, AnAnswerWithoutShownCountsAsShown)
{
    auto round = journey();
    auto attempt = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(12)), 3);
    advance(2s); // built but not yet drawn
    EXPECT_TRUE(round->answer(true));
    EXPECT_TRUE(attempt->wasShown());
    // The two seconds passed before the question counted as shown, so they are not think time.
    EXPECT_EQ(attempt->thinkTimeMs(), 0);

    ASSERT_EQ(sink->events.size(), 2);
    const RecordedEvent &shown = sink->events[0];
    EXPECT_EQ(shown.name, QStringLiteral("quiz_question_shown"));
    EXPECT_EQ(shown.names().mid(6), QStringList({ "question_id", "q_index", "category", "subcategory", "quiz_type" }));
    // The two events can differ in quiz type: shown carries the journey's own, while answered
    // carries the separate one given to the journey, here "standard".
    EXPECT_EQ(shown.value("quiz_type"), QVariant(QStringLiteral("showstopper")));
    EXPECT_EQ(shown.value("subcategory"), QVariant(QStringLiteral("sub12")));

    const RecordedEvent &answer = sink->events[1];
    EXPECT_EQ(answer.name, QStringLiteral("quiz_question_answered"));
    EXPECT_EQ(answer.names().mid(6),
        QStringList({ "question_id", "q_index", "correct", "time_ms", "category", "quiz_type" }));
    EXPECT_EQ(answer.value("question_id"), QVariant(qint64(12)));
    EXPECT_EQ(answer.value("q_index"), QVariant(qint64(3)));
    EXPECT_EQ(answer.value("correct"), QVariant(qint64(1)));
    EXPECT_EQ(answer.value("time_ms"), QVariant(qint64(0)));
    EXPECT_EQ(answer.value("quiz_type"), QVariant(QStringLiteral("standard")));
}

// Two flags decide which events a round sends. Without a separate answered type, the journey's own
// quiz type is used in the answered event as well.
TEST_F(QuestionAnalyticsTest, EachRoundSendsOnlyTheEventsItIsConfiguredFor)
{
    struct Round {
        const char *quizType;
        bool logShown;
        bool logAnswered;
        std::optional<QString> answeredQuizType;
        QStringList events;
        // Left empty where no answered event is expected, which also skips the check of its type
        // below.
        QString answeredType;
    };
    const Round rounds[] = {
        { "standard", true, true, QStringLiteral("standard"), { "quiz_question_shown", "quiz_question_answered" },
            "standard" },
        { "quickfire", false, true, std::nullopt, { "quiz_question_answered" }, "quickfire" },
        { "survival", false, true, std::nullopt, { "quiz_question_answered" }, "survival" },
        { "fact_practice", false, false, std::nullopt, {}, {} },
    };
    for (const Round &r : rounds) {
        SCOPED_TRACE(r.quizType);
        sink->events.clear();
        auto round = journey(QString::fromLatin1(r.quizType), r.logShown, r.logAnswered, r.answeredQuizType);
        round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(5)), 0)->shown();
        // The answer is accepted in every row, also for fact_practice, which sends nothing: taking
        // an answer does not depend on logging it.
        EXPECT_TRUE(round->answer(false));
        QStringList names;
        for (const RecordedEvent &event : sink->events)
            names << event.name;
        EXPECT_EQ(names, r.events);
        if (!r.answeredType.isEmpty()) {
            EXPECT_EQ(answered().front().value("quiz_type"), QVariant(r.answeredType));
        }
    }
}

// Walks through the ways an answer is refused: no attempt yet, already answered, and journey
// closed. A refused answer returns false, sends no event and leaves the count alone.
TEST_F(QuestionAnalyticsTest, OnlyTheFirstAnswerOfAnOpenJourneyIsTaken)
{
    auto round = journey();
    EXPECT_FALSE(round->answer(true)); // no attempt yet
    auto attempt = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(1)), 0);
    attempt->shown();
    EXPECT_TRUE(round->answer(true));
    EXPECT_FALSE(round->answer(false));
    // The attempt refuses a second answer itself, so going around the round does not help.
    EXPECT_FALSE(attempt->answer(false));
    EXPECT_EQ(round->answeredCount(), 1);
    EXPECT_EQ(answered().size(), 1);

    round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(2)), 1)->shown();
    // Closes the round while its second question is shown but unanswered. Only the first
    // question's answer stays counted.
    round->complete();
    EXPECT_TRUE(round->closed());
    EXPECT_FALSE(round->answer(true));
    EXPECT_EQ(round->answeredCount(), 1);
    EXPECT_EQ(answered().size(), 1);

    // A closed journey still makes attempts.
    auto later = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(3)), 2);
    EXPECT_NE(later, nullptr);
    EXPECT_FALSE(round->answer(true));
}

// Only the stretches in the foreground add up: 5 s before leaving and 3 s after returning give
// 8000 ms, and the 11 minutes between them are left out.
TEST_F(QuestionAnalyticsTest, TimeInTheBackgroundIsNotThinkTime)
{
    auto round = journey();
    auto attempt = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(4)), 0);
    attempt->shown();
    advance(5s);
    // Inactive alone already stops the count. The move on to paused must neither start it again
    // nor count the minute before it.
    lifecycle->setState(AppLifecycleState::inactive);
    advance(1min);
    lifecycle->setState(AppLifecycleState::paused);
    advance(10min);
    lifecycle->setState(AppLifecycleState::resumed);
    advance(3s);
    EXPECT_EQ(attempt->thinkTimeMs(), 8000);
    round->answer(true);
    EXPECT_EQ(answered().front().value("time_ms"), QVariant(qint64(8000)));
    // Once answered, coming back does not restart it.
    lifecycle->setState(AppLifecycleState::hidden);
    lifecycle->setState(AppLifecycleState::resumed);
    advance(1min);
    EXPECT_EQ(attempt->thinkTimeMs(), 8000);
}

// The app is already inactive when the journey is made, so the attempt has to read the present
// state and cannot wait for a change. The minute away does not count, the two seconds after the
// return do.
TEST_F(QuestionAnalyticsTest, AQuestionShownWhileAwayStartsCountingOnReturn)
{
    lifecycle->setState(AppLifecycleState::inactive);
    auto round = journey();
    auto attempt = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(4)), 0);
    attempt->shown();
    EXPECT_FALSE(attempt->inForeground());
    advance(1min);
    lifecycle->setState(AppLifecycleState::resumed);
    advance(2s);
    EXPECT_EQ(attempt->thinkTimeMs(), 2000);
}

// The limit applies to the total and not to each stretch in the foreground.
TEST_F(QuestionAnalyticsTest, ThinkTimeIsCappedAtOneHour)
{
    auto round = journey();
    auto attempt = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(4)), 0);
    // Before the question is shown there is no think time at all, which differs from a time of 0.
    EXPECT_EQ(attempt->thinkTimeMs(), std::nullopt);
    attempt->shown();
    advance(2h);
    EXPECT_EQ(attempt->thinkTimeMs(), 3'600'000);
    // Two intervals of 40 minutes still give at most an hour.
    auto next = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(5)), 1);
    next->shown();
    advance(40min);
    // No time passes while paused. The pair of changes only splits the count into two stretches of
    // 40 minutes, 4,800,000 ms together, which is cut to 3,600,000.
    lifecycle->setState(AppLifecycleState::paused);
    lifecycle->setState(AppLifecycleState::resumed);
    advance(40min);
    EXPECT_EQ(next->thinkTimeMs(), 3'600'000);
}

// For these two types the round works out correctness from the reported count and the size of the
// question, and sends that count along.
TEST_F(QuestionAnalyticsTest, MatchAndRankAreRightOnlyWhenEveryPairOrPositionIs)
{
    struct Case {
        ordered_json question;
        QuestionAnswerDetails details;
        QString countName;
        qint64 correct;
        qint64 count;
    };
    // Four correct pairs are right for a question of four and wrong for one of five, so the
    // question's own size decides. Empty details count as 0 and therefore as wrong.
    const Case cases[] = {
        { matchQuestion(3), { .correctPairs = 3 }, "correct_pairs", 1, 3 },
        { matchQuestion(3), { .correctPairs = 2 }, "correct_pairs", 0, 2 },
        { matchQuestion(4), { .correctPairs = 4 }, "correct_pairs", 1, 4 },
        { matchQuestion(5), { .correctPairs = 4 }, "correct_pairs", 0, 4 },
        { matchQuestion(3), {}, "correct_pairs", 0, 0 },
        { rankQuestion(3), { .correctPositions = 3 }, "correct_positions", 1, 3 },
        { rankQuestion(4), { .correctPositions = 1 }, "correct_positions", 0, 1 },
    };
    int id = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question.dump());
        sink->events.clear();
        auto round = journey();
        round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(++id, c.question)), 0)->shown();
        // The given correctness is not what decides.
        round->answer(c.correct == 0, c.details);
        ASSERT_EQ(answered().size(), 1);
        const RecordedEvent event = answered().front(); // a copy: answered() is a temporary list
        // The question type and the count come after the usual parameters, and the name of the
        // count depends on the type.
        EXPECT_EQ(event.names().mid(6),
            QStringList({ "question_id", "q_index", "correct", "time_ms", "category", "quiz_type", "question_type",
                c.countName }));
        EXPECT_EQ(event.value("correct"), QVariant(c.correct));
        EXPECT_EQ(event.value(c.countName), QVariant(c.count));
    }
}

TEST_F(QuestionAnalyticsTest, SliderProximityIsRoundedHalfAwayFromZero)
{
    struct Case {
        std::optional<double> proximity;
        qint64 sent;
    };
    const Case cases[] = { { 49.5, 50 }, { 49.4, 49 }, { -49.5, -50 }, { 100.0, 100 }, { std::nullopt, 0 } };
    int id = 200;
    for (const Case &c : cases) {
        // The -1 only labels the row without a proximity in a failure message. It is never sent.
        SCOPED_TRACE(c.proximity.value_or(-1));
        sink->events.clear();
        auto round = journey();
        round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(++id, kSlider)), 0)->shown();
        round->answer(true, { .proximityPct = c.proximity });
        ASSERT_EQ(answered().size(), 1);
        EXPECT_EQ(answered().front().value("question_type"), QVariant(QStringLiteral("slider")));
        EXPECT_EQ(answered().front().value("slider_proximity_pct"), QVariant(c.sent));
    }
}

// This type has no count or proximity, so question_type is the last parameter and the correctness
// passed to answer() is sent as it is.
TEST_F(QuestionAnalyticsTest, TwoTruthsAnswersNameTheirKind)
{
    auto round = journey();
    const ordered_json twoTruths
        = { { "type", "two_truths_lie" }, { "statements", { "a", "b", "c" } }, { "lie_index", 1 } };
    round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(9, twoTruths)), 0)->shown();
    round->answer(false);
    ASSERT_EQ(answered().size(), 1);
    EXPECT_EQ(answered().front().names().mid(6).last(), QStringLiteral("question_type"));
    EXPECT_EQ(answered().front().value("question_type"), QVariant(QStringLiteral("two_truths_lie")));
    EXPECT_EQ(answered().front().value("correct"), QVariant(qint64(0)));
}

// Opening a source or showing the explanation means nothing before an answer. After it, the first
// source opened ends the dwell time, and later ones can only add their kind.
TEST_F(QuestionAnalyticsTest, EachSourceKindCountsOnceAndTheFirstClosesTheExplanation)
{
    auto round = journey();
    auto attempt = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(7)), 0);
    attempt->shown();
    attempt->sourceOpened(); // before an answer: nothing
    attempt->explanationShown();
    EXPECT_FALSE(attempt->explanationWasShown());

    round->answer(true);
    attempt->explanationShown();
    advance(4s);
    attempt->sourceOpened();
    EXPECT_TRUE(attempt->explanationWasClosed());
    // The 4 s from showing the explanation to opening the first source. The 10 s that follow leave
    // it unchanged.
    EXPECT_EQ(attempt->dwellTimeMs(), 4000);
    advance(10s);
    attempt->sourceOpened();
    attempt->sourceOpened(true);
    attempt->sourceOpened(true);
    // Four openings after the answer, but a set of just two kinds, because repeats of a kind are
    // not counted.
    EXPECT_EQ(attempt->openedSourceKinds(), QSet<QString>({ "citation", "fact_link" }));
    EXPECT_EQ(attempt->dwellTimeMs(), 4000);
    // Question-level notifications leave nothing behind.
    EXPECT_EQ(sink->events.size(), 2);
}

// 3 s before the app is hidden and 2 s after it returns make 5000 ms. Neither the five hidden
// minutes nor the minute after the round completed are part of it.
TEST_F(QuestionAnalyticsTest, DwellTimeRunsOnlyWhileTheExplanationIsOpenInTheForeground)
{
    auto round = journey();
    auto attempt = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(7)), 0);
    // Answering without shown() is enough here, since the answer marks the question as shown, and
    // the explanation needs an answer first.
    round->answer(true);
    attempt->explanationShown();
    advance(3s);
    lifecycle->setState(AppLifecycleState::hidden);
    advance(5min);
    lifecycle->setState(AppLifecycleState::resumed);
    advance(2s);
    round->complete(); // closes the explanation
    advance(1min);
    EXPECT_TRUE(attempt->explanationWasClosed());
    EXPECT_EQ(attempt->dwellTimeMs(), 5000);
}

// The think time is frozen at the 6 s before the exit, and the minute after it adds nothing. Both
// the attempt and the round then refuse answers, so no answered event is sent for an abandoned
// question.
TEST_F(QuestionAnalyticsTest, AbandonStopsTheThinkTimeAndClosesTheJourney)
{
    auto round = journey();
    auto attempt = round->prepare(QuestionAnalyticsContext::fromQuestion(makeQuestion(7)), 0);
    attempt->shown();
    advance(6s);
    round->abandon(QuestionExitReason::contentChanged);
    advance(1min);
    EXPECT_TRUE(round->closed());
    EXPECT_TRUE(attempt->wasAbandoned());
    EXPECT_EQ(attempt->thinkTimeMs(), 6000);
    EXPECT_FALSE(attempt->answer(true));
    EXPECT_FALSE(round->answer(true));
    EXPECT_TRUE(answered().isEmpty());
}

// Preparing again with the same question object must not restart the think time, so the running
// attempt is returned. A different object, even one with equal content, replaces it and disposes
// the old attempt.
TEST_F(QuestionAnalyticsTest, PrepareKeepsTheAttemptOnlyForTheSameQuestionObject)
{
    auto round = journey();
    const QuestionPtr question = makeQuestion(8);
    auto first = round->prepare(QuestionAnalyticsContext::fromQuestion(question), 0);
    first->shown();
    advance(1s);
    EXPECT_EQ(round->prepare(QuestionAnalyticsContext::fromQuestion(question), 0), first);

    // Same id and content but a separate object, which is what tells the two cases apart.
    const QuestionPtr equalCopy = makeQuestion(8);
    auto second = round->prepare(QuestionAnalyticsContext::fromQuestion(equalCopy), 0);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->isDisposed());
    EXPECT_EQ(round->attempt(), second);

    // A disposed attempt no longer follows the lifecycle or takes answers.
    lifecycle->setState(AppLifecycleState::paused);
    lifecycle->setState(AppLifecycleState::resumed);
    advance(1min);
    // One second is what had been counted when the attempt was replaced. The return to the
    // foreground did not start it again.
    EXPECT_EQ(first->thinkTimeMs(), 1000);
    EXPECT_FALSE(first->answer(true));
}

// ---------------------------------------------------------------- contexts

namespace {

// A record holding every one of the public keys with a value of its kind.
ordered_json allPublicKeys()
{
    // A null value still counts as a present key, so fields that do not suit a multiple choice
    // question are listed too. A key added or removed here also changes the count of 35 checked in
    // the digest test.
    return {
        { "id", 77 },
        { "category", "protein" },
        { "subcategory", "legumes" },
        { "type", "mcq" },
        { "question", "Which?" },
        { "options", { "a", "b" } },
        { "correct_index", 0 },
        { "explanation", "Because." },
        { "data_source", "https://example.org/x" },
        { "difficulty", 2 },
        { "fact_id", "lentil_iron" },
        { "fact_revision", 3 },
        { "variant_revision", 2 },
        { "is_animal_correct", false },
        { "lie_index", nullptr },
        { "match_pairs", nullptr },
        { "rank_items", { { { "label", "x" }, { "value", 1.5 } } } },
        { "rank_ascending", true },
        { "rank_by", "protein" },
        { "rank_unit", "g" },
        { "read_seconds", 6 },
        { "related_question_ids", { 1, 2 } },
        { "multiplayer_safe", true },
        { "primary_claim", "claim" },
        { "primary_food", "lentils" },
        { "slider_answer", nullptr },
        { "slider_max", nullptr },
        { "slider_min", nullptr },
        { "slider_step", nullptr },
        { "slider_tolerance", nullptr },
        { "slider_unit", nullptr },
        { "source", "book" },
        { "source_id", "src_1" },
        { "source_ids", { "src_1", "src_2" } },
        { "statements", nullptr },
    };
}

// Takes the record by value, so the caller's own stays unchanged. An existing key gets the new
// value and a missing one is added.
ordered_json withMember(ordered_json record, const std::string &key, const ordered_json &value)
{
    record[key] = value;
    return record;
}

// Throws on a record that cannot be read, so the test stops with a clear reason and does not go on
// with a null question.
QuestionPtr fromRecord(const ordered_json &record)
{
    auto question = Question::tryFromJson(record);
    if (!question)
        throw std::logic_error("unreadable record");
    return question;
}

} // namespace

// The digest is compared with one computed here from the question's stored text, and the
// properties are checked for their order.
TEST(QuestionAnalyticsContext, ARecordOfPublicKeysGetsTheDigestOfItsCanonicalText)
{
    const ordered_json record = allPublicKeys();
    ASSERT_EQ(record.size(), 35u);
    const QuestionPtr question = fromRecord(record);
    const auto context = QuestionAnalyticsContext::fromQuestion(question);

    // Starts from the stored text and not from the record above, because reading can leave keys
    // out of what is stored, as the introduced_on row in the next test shows.
    const auto stored = json_util::tryParse(question->sourceJson.toStdString());
    ASSERT_TRUE(stored);
    const QString expected = contentDigest(canonicalJson(*stored));
    EXPECT_EQ(context.property("question_snapshot_sha256"), QVariant(expected));

    QStringList names;
    for (const AnalyticsParam &p : context.properties)
        names << p.name;
    // The order is part of the check. The fact and variant properties come last and are there only
    // when their values can be published.
    EXPECT_EQ(names,
        QStringList({ "question_type", "content_provenance", "fact_context", "question_id", "category", "subcategory",
            "question_snapshot_sha256", "fact_id", "fact_revision", "variant_revision" }));
    EXPECT_EQ(context.property("content_provenance"), QVariant(QStringLiteral("snapshot")));
    EXPECT_EQ(context.property("fact_context"), QVariant(QStringLiteral("known")));
    EXPECT_EQ(context.property("fact_id"), QVariant(QStringLiteral("lentil_iron")));
    EXPECT_EQ(context.property("fact_revision"), QVariant(qint64(3)));
    EXPECT_EQ(context.property("variant_revision"), QVariant(qint64(2)));
    EXPECT_TRUE(context.isReportable);
}

// Each row takes a valid record and changes one key. The question still loads in every row, so
// only the digest is withheld, and the provenance then reads "unknown" in place of "snapshot".
TEST(QuestionAnalyticsContext, AnyRecordOutsideThePublicFormGetsNoDigest)
{
    ordered_json sources = ordered_json::array();
    for (int i = 0; i < 101; ++i)
        sources.push_back("s" + std::to_string(i));
    ordered_json hundred = sources;
    // Dropping one of the 101 entries gives a list of exactly 100, the longest that is still
    // accepted.
    hundred.erase(hundred.begin());
    ordered_json fivePairs = ordered_json::array();
    for (int i = 0; i < 5; ++i)
        fivePairs.push_back({ { "left", "a" }, { "right", "b" } });

    struct Case {
        const char *what;
        ordered_json record;
        bool digest;
    };
    // The rows come close to the limits from both sides: 100 source ids pass and 101 fail, four
    // rank items pass and five match pairs fail. Objects are accepted only as pairs or rank items,
    // and only with their two members.
    const Case cases[] = {
        { "questionJson defaults", questionJson(40), true },
        { "an extra key", withMember(questionJson(40), "introduced_by", "editor"), false },
        { "101 source ids", withMember(questionJson(40), "source_ids", sources), false },
        { "100 source ids", withMember(questionJson(40), "source_ids", hundred), true },
        { "an object in a list", withMember(questionJson(40), "multiplayer_safe", { { { "a", 1 } } }), false },
        { "an object value", withMember(questionJson(40), "source", { { "a", 1 } }), false },
        { "five match pairs", withMember(questionJson(40), "match_pairs", fivePairs), false },
        { "a pair with a third member",
            withMember(questionJson(40), "match_pairs", { { { "left", "a" }, { "right", "b" }, { "note", "c" } } }),
            false },
        { "a rank item with a third member",
            withMember(questionJson(40), "rank_items", { { { "label", "a" }, { "value", 1 }, { "unit", "g" } } }),
            false },
        { "four rank items",
            withMember(questionJson(40), "rank_items", ordered_json(4, { { "label", "a" }, { "value", 1 } })), true },
        { "introduced_on is not part of the stored record", withMember(questionJson(40), "introduced_on", "2026-01-01"),
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QuestionPtr question = Question::tryFromJson(c.record);
        ASSERT_TRUE(question);
        const auto context = QuestionAnalyticsContext::fromQuestion(question);
        EXPECT_EQ(context.property("question_snapshot_sha256").has_value(), c.digest);
        EXPECT_EQ(context.property("content_provenance"),
            QVariant(c.digest ? QStringLiteral("snapshot") : QStringLiteral("unknown")));
    }
}

// Each property is judged by itself, so a bad category or fact leaves the question id in place.
TEST(QuestionAnalyticsContext, OnlyPublicIdsAndNumbersInRangeArePublished)
{
    struct Case {
        const char *what;
        ordered_json record;
        bool questionId;
        bool category;
        bool fact;
        bool variant;
    };
    // Ids and revisions must lie between 1 and 2^31 - 1, which is 2147483647. The long category is
    // one letter plus 64 more, 65 characters in all. A fact needs both a valid id and a valid
    // revision, so either one being wrong removes it.
    const Case cases[] = {
        { "id 0", withMember(questionJson(0), "question", "Q?"), false, true, false, false },
        { "id 2^31", questionJson(2147483648LL), false, true, false, false },
        { "id 2^31 - 1", questionJson(2147483647LL), true, true, false, false },
        { "category with capitals", withMember(questionJson(5), "category", "Plants"), true, false, false, false },
        { "category of 65 characters", withMember(questionJson(5), "category", "a" + std::string(64, 'b')), true, false,
            false, false },
        { "fact", withMember(withMember(questionJson(5), "fact_id", "oat_milk"), "fact_revision", 2), true, true, true,
            false },
        { "fact revision 0", withMember(withMember(questionJson(5), "fact_id", "oat_milk"), "fact_revision", 0), true,
            true, false, false },
        { "fact id not public", withMember(withMember(questionJson(5), "fact_id", "Oat"), "fact_revision", 2), true,
            true, false, false },
        { "variant 2^31", withMember(questionJson(5), "variant_revision", 2147483648LL), true, true, false, false },
        { "variant 1", withMember(questionJson(5), "variant_revision", 1), true, true, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto question = Question::fromJson(c.record);
        const auto context = QuestionAnalyticsContext::fromQuestion(question);
        EXPECT_EQ(context.property("question_id").has_value(), c.questionId);
        // Whether a context can be reported depends here on the question id alone. A refused
        // category or fact does not change it.
        EXPECT_EQ(context.isReportable, c.questionId);
        EXPECT_EQ(context.property("category").has_value(), c.category);
        EXPECT_EQ(context.property("fact_id").has_value(), c.fact);
        EXPECT_EQ(
            context.property("fact_context"), QVariant(c.fact ? QStringLiteral("known") : QStringLiteral("unknown")));
        EXPECT_EQ(context.property("variant_revision").has_value(), c.variant);
        EXPECT_EQ(context.property("question_type"), QVariant(QStringLiteral("mcq")));
    }
}

// The explanation alone has 70,000 characters, which takes the stored text over the limit. The
// digest is left out, but the id is still published, since it does not depend on reading that
// text.
TEST(QuestionAnalyticsContext, AStoredRecordOverTheSizeLimitIsNotRead)
{
    auto question = makeQuestion(5, { { "explanation", std::string(70'000, 'x') } });
    const auto context = QuestionAnalyticsContext::fromQuestion(question);
    EXPECT_FALSE(context.property("question_snapshot_sha256"));
    EXPECT_TRUE(context.property("question_id"));
}

// Starts from a practice in which all conditions hold and breaks one per row. The fact is named
// only if it is reviewed, has a public id and a revision in range, lists the question, and the
// question is among those practised.
TEST(QuestionAnalyticsContext, PracticeNamesTheReviewedFactAndItsRelease)
{
    const QuestionPtr question = makeQuestion(21);
    FactRecord fact;
    fact.id = QStringLiteral("soy_protein");
    fact.revision = 4;
    fact.state = FactReviewState::reviewed;
    fact.questionIds = { 20, 21 };

    struct Case {
        const char *what;
        // Changes the practice of its own row only, as a new one is built for each.
        std::function<void(FactPractice &)> change;
        bool known;
        // Separate from known, because a bad or missing release does not hide the fact.
        bool release;
    };
    // An equal copy counts as practised, so the question is not matched by object identity here,
    // unlike in prepare(). A release of three number groups such as 2026.3.1 is accepted, while
    // 1.2 is left out.
    const Case cases[] = {
        { "reviewed, with release", [](FactPractice &) {}, true, true },
        { "draft", [](FactPractice &p) { p.fact.state = FactReviewState::draft; }, false, false },
        { "withdrawn", [](FactPractice &p) { p.fact.state = FactReviewState::withdrawn; }, false, false },
        { "question not linked", [](FactPractice &p) { p.fact.questionIds = { 20 }; }, false, false },
        { "question not practised", [](FactPractice &p) { p.questions = { makeQuestion(20) }; }, false, false },
        { "an equal copy practised", [](FactPractice &p) { p.questions = { makeQuestion(21) }; }, true, true },
        { "fact id not public", [](FactPractice &p) { p.fact.id = QStringLiteral("Soy"); }, false, false },
        { "revision 2^31", [](FactPractice &p) { p.fact.revision = 2147483648LL; }, false, false },
        { "release of two groups", [](FactPractice &p) { p.contentRelease = QStringLiteral("1.2"); }, true, false },
        { "no release", [](FactPractice &p) { p.contentRelease.reset(); }, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FactPractice practice { QStringLiteral("2026.3.1"), false, fact, { makeQuestion(20), question } };
        c.change(practice);
        const auto context = QuestionAnalyticsContext::forPractice(question, practice);
        // In a practice it is the known fact that makes the context reportable. The question id is
        // valid in every row and is not enough.
        EXPECT_EQ(context.isReportable, c.known);
        EXPECT_EQ(
            context.property("fact_context"), QVariant(c.known ? QStringLiteral("known") : QStringLiteral("unknown")));
        if (c.known) {
            EXPECT_EQ(context.property("fact_id"), QVariant(practice.fact.id));
            EXPECT_EQ(context.property("fact_revision"), QVariant(practice.fact.revision));
        } else {
            EXPECT_FALSE(context.property("fact_id"));
        }
        EXPECT_EQ(context.property("content_release").has_value(), c.release);
        // Without a usable release the provenance falls back to the question's own snapshot, even
        // where the fact is known.
        EXPECT_EQ(context.property("content_provenance"),
            QVariant(c.release ? QStringLiteral("practice_release") : QStringLiteral("snapshot")));
    }
}
