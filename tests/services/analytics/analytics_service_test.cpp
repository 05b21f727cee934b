/*
 * Runs the analytics service against an in-memory preference store, a recording sink and a clock
 * moved by hand, then checks which events reach the sink and what stays in the store. The fixture
 * owns those three objects, so calling make() again on the same fixture plays the part of an app
 * restart. Log calls are coroutines and have to be run through waitForTask before the sink is
 * read. The debug output matters too: several tests count the lines printed when an event cannot
 * be kept or delivered.
 */
#include "support/analytics_fixtures.h"
#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "support/task_wait.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

// Forwards to the service's own _logEvent, so a test can send names and parameter lists that the
// public log methods have no call for, such as twenty numbered parameters.
class AnalyticsServiceProbe {
public:
    static QCoro::Task<> logEvent(AnalyticsService &service, QString name, AnalyticsParams params = {})
    {
        return service._logEvent(std::move(name), std::move(params));
    }
};

namespace {

// anchoredPattern makes the whole string match, so an id with anything before or after it fails.
// The fixed 4 is the version digit and [89ab] the variant digit of a random UUID. Capitals are
// refused.
const QRegularExpression kUuid4(QRegularExpression::anchoredPattern(
    QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));

class AnalyticsServiceTest : public ::testing::Test {
protected:
    // Blocks until the service has been created. A failure inside create comes out of this call as
    // an exception, which the store failure test relies on. The fixed seed makes the random source
    // start the same way on each call.
    AnalyticsServicePtr make(bool withSink = true)
    {
        AnalyticsService::Options options;
        options.preferences = prefs;
        // A null sink gives a service that has nowhere to deliver to, for which hasSink() is
        // false.
        options.sink = withSink ? sink : nullptr;
        options.clock = clock;
        options.random = std::make_shared<SeededRandom>(7);
        options.platform = testAnalyticsPlatform();
        return waitForTask(AnalyticsService::create(options));
    }

    // Shared by all services a test makes, so ids and once-only marks written by one are found by
    // the next.
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    // Starts at 2026-01-15 12:00 UTC, as the stored first-open time further down shows. Tests move
    // it with advance() or setNow().
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

} // namespace

// Compares the names as a list, so the order counts: the six common parameters first, then those
// of the event. The call passes no quiz type, so the expected "standard" is the default.
TEST_F(AnalyticsServiceTest, EveryEventStartsWithTheSixCommonParameters)
{
    auto service = make();
    waitForTask(service->logQuizStart(QStringLiteral("plants"), 10));
    // Has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(sink->events.size(), 1);
    const RecordedEvent &event = sink->events.front();
    EXPECT_EQ(event.name, QStringLiteral("quiz_start"));
    EXPECT_EQ(event.names(),
        QStringList({ "app_id", "app_version", "build_number", "device_id", "session_id", "is_first_session",
            "category", "quiz_length", "quiz_type" }));
    EXPECT_EQ(event.value("app_id"), QVariant(QStringLiteral("tamsel")));
    EXPECT_EQ(event.value("app_version"), QVariant(QStringLiteral("2.0.0")));
    EXPECT_EQ(event.value("build_number"), QVariant(QStringLiteral("68")));
    EXPECT_EQ(event.value("device_id"), QVariant(service->deviceId()));
    EXPECT_EQ(event.value("session_id"), QVariant(service->sessionId()));
    // Flags go out as the integers 1 and 0, not as booleans.
    EXPECT_EQ(event.value("is_first_session"), QVariant(qint64(1)));
    EXPECT_EQ(event.value("quiz_length"), QVariant(qint64(10)));
    EXPECT_EQ(event.value("quiz_type"), QVariant(QStringLiteral("standard")));
}

// Both services write to the same store under different keys, and neither may take over or
// overwrite the other's id.
TEST_F(AnalyticsServiceTest, TheInstallIdIsItsOwnAndNeverTheSignInDeviceId)
{
    DeviceIdService deviceIds(prefs, RandomSource::secure());
    // The sign-in id is made first, so the analytics service meets a store that already holds a
    // device id.
    const QString signInId = waitForTask(deviceIds.get());

    auto service = make();
    EXPECT_TRUE(kUuid4.match(service->deviceId()).hasMatch()) << service->deviceId().toStdString();
    EXPECT_NE(service->deviceId(), signInId);
    EXPECT_EQ(prefs->getString(QString::fromLatin1(AnalyticsService::kInstallIdKey)), service->deviceId());
    EXPECT_EQ(prefs->getString(QString::fromLatin1(DeviceIdService::kKey)), signInId);

    // A later start keeps the same id.
    EXPECT_EQ(make()->deviceId(), service->deviceId());
}

// Creation has to write the new install id, so a store that refuses writes makes it fail with the
// store's own error. The switch must be set before make(), since the write happens inside it.
TEST_F(AnalyticsServiceTest, CreationFailsWhenTheStoreCannotKeepTheId)
{
    prefs->setFailWrites(true);
    EXPECT_THROW(make(), PreferencesError);
}

// The pause is measured from the previous event, not from the start of the session. The second
// event comes 58 minutes after the start and still belongs to the first session, because neither
// gap exceeded 30 minutes.
TEST_F(AnalyticsServiceTest, APauseOfMoreThanThirtyMinutesStartsANewSession)
{
    auto service = make();
    const QString first = service->sessionId();
    // The id is the session's start in milliseconds times 1000, written in base 36. With a clock
    // that stands still it can be computed here exactly.
    EXPECT_EQ(first, QString::number(clock->nowUtc().toMSecsSinceEpoch() * 1000, 36));

    clock->advance(29min);
    waitForTask(service->logWelcomeScreenShown());
    clock->advance(29min);
    waitForTask(service->logWelcomeSkipped());
    clock->advance(31min);
    waitForTask(service->logFirstQuizFollowup());

    ASSERT_EQ(sink->events.size(), 3);
    EXPECT_EQ(sink->events[0].value("session_id"), QVariant(first));
    EXPECT_EQ(sink->events[1].value("session_id"), QVariant(first));
    const QString renewed = sink->events[2].value("session_id")->toString();
    EXPECT_NE(renewed, first);
    // The clock has not moved since the third event, so the new id is built from that event's time
    // and not from the last event before the pause.
    EXPECT_EQ(renewed, QString::number(clock->nowUtc().toMSecsSinceEpoch() * 1000, 36));
}

// Null values are dropped, booleans and integers become qint64, dates become ISO text and string
// lists become variant lists.
TEST_F(AnalyticsServiceTest, ValuesAreNormalisedForTheSink)
{
    auto service = make();
    waitForTask(AnalyticsServiceProbe::logEvent(*service, QStringLiteral("custom"),
        { { QStringLiteral("gone"), QVariant() }, { QStringLiteral("yes"), true }, { QStringLiteral("no"), false },
            { QStringLiteral("n"), 7 }, { QStringLiteral("x"), 0.25 }, { QStringLiteral("t"), QStringLiteral("text") },
            { QStringLiteral("list"), QStringList({ "a", "b" }) }, { QStringLiteral("day"), QDate(2026, 3, 4) },
            { QStringLiteral("quiz_type"), QStringLiteral("x") },
            { QStringLiteral("app_version"), QStringLiteral("9.9.9") } }));
    ASSERT_EQ(sink->events.size(), 1);
    const RecordedEvent &event = sink->events.front();
    // value() yields an optional, so this checks that the parameter is absent, not that it is
    // false.
    EXPECT_FALSE(event.value("gone"));
    EXPECT_EQ(event.value("yes"), QVariant(qint64(1)));
    EXPECT_EQ(event.value("no"), QVariant(qint64(0)));
    EXPECT_EQ(event.value("n"), QVariant(qint64(7)));
    EXPECT_EQ(event.value("x"), QVariant(0.25));
    EXPECT_EQ(event.value("t"), QVariant(QStringLiteral("text")));
    EXPECT_EQ(event.value("list"), QVariant(QVariantList({ QStringLiteral("a"), QStringLiteral("b") })));
    EXPECT_EQ(event.value("day"), QVariant(QStringLiteral("2026-03-04")));
    // A parameter named like a common one replaces it in its place.
    EXPECT_EQ(event.names().indexOf("app_version"), 1);
    EXPECT_EQ(event.value("app_version"), QVariant(QStringLiteral("9.9.9")));
}

// The limit counts the six common parameters as well: 19 + 6 = 25 is sent, 20 + 6 = 26 is not. An
// event over the limit is dropped whole instead of being cut down to 25.
TEST_F(AnalyticsServiceTest, AnEventOfMoreThanTwentyFiveParametersIsSuppressed)
{
    auto service = make();
    auto params = [](int count) {
        AnalyticsParams out;
        for (int i = 0; i < count; ++i)
            out.append({ QStringLiteral("p%1").arg(i), i });
        return out;
    };
    // Created before the first send, so it also proves that the event at the limit prints nothing.
    DebugLineCapture capture;
    waitForTask(AnalyticsServiceProbe::logEvent(*service, QStringLiteral("wide"), params(19)));
    ASSERT_EQ(sink->events.size(), 1);
    EXPECT_EQ(sink->events.front().params.size(), 25);
    EXPECT_TRUE(capture.lines().isEmpty());

    waitForTask(AnalyticsServiceProbe::logEvent(*service, QStringLiteral("wider"), params(20)));
    // Still one event, the "wide" one from before.
    EXPECT_EQ(sink->events.size(), 1);
    EXPECT_EQ(capture.lines(),
        QStringList({ QStringLiteral("AnalyticsService: event wider exceeds 25 params (26); Event suppressed.") }));
}

// Each row is an app start on the same store, with both calls made every time. What gets logged is
// therefore decided by the stored marks and the time since the first open.
TEST_F(AnalyticsServiceTest, FirstOpenAndSecondSessionAreLoggedOncePerInstall)
{
    struct Start {
        std::chrono::hours after; // since the first start
        QStringList logged;
    };
    // At 23 hours it is too early and nothing is marked, so the start at exactly 24 hours can
    // still log. The rows at 30 and 200 hours show that the mark then stops any repeat.
    const Start starts[] = {
        { 0h, { "app_first_open_our" } },
        { 23h, {} },
        { 24h, { "second_session_start" } },
        { 30h, {} },
        { 200h, {} },
    };
    const QDateTime first = clock->nowUtc();
    for (const Start &start : starts) {
        SCOPED_TRACE(start.after.count());
        // Set from the first start and not added up, so the third row is 24 hours after it, not
        // 47.
        clock->setNow(first.addSecs(std::chrono::seconds(start.after).count()));
        sink->events.clear();
        auto service = make();
        waitForTask(service->logAppFirstOpenOur());
        waitForTask(service->maybeLogSecondSessionStart());
        QStringList names;
        for (const RecordedEvent &event : sink->events)
            names << event.name;
        EXPECT_EQ(names, start.logged);
        if (names == QStringList({ "second_session_start" })) {
            EXPECT_EQ(sink->events.front().value("hours_since_first_open"), QVariant(qint64(24)));
        }
        if (names == QStringList({ "app_first_open_our" })) {
            const RecordedEvent &open = sink->events.front();
            EXPECT_EQ(open.value("device_lang"), QVariant(QStringLiteral("en-GB")));
            EXPECT_EQ(open.value("device_model"), QVariant(QStringLiteral("linux")));
            EXPECT_EQ(open.value("os_version"), QVariant(QStringLiteral("Debian GNU/Linux 12 (bookworm)")));
        }
    }
    // The later starts called logAppFirstOpenOur as well, yet the stored time is still that of the
    // first one, in UTC with milliseconds.
    EXPECT_EQ(prefs->getString(QString::fromLatin1(AnalyticsService::kFirstOpenAtKey)),
        QStringLiteral("2026-01-15T12:00:00.000Z"));
}

// A stored time that cannot be parsed gives no hours to compare with, so the event is skipped
// without an error.
TEST_F(AnalyticsServiceTest, AnUnreadableFirstOpenTimeLogsNoSecondSession)
{
    prefs->setString(QString::fromLatin1(AnalyticsService::kFirstOpenAtKey), QStringLiteral("yesterday"));
    auto service = make();
    waitForTask(service->maybeLogSecondSessionStart());
    EXPECT_TRUE(sink->events.isEmpty());
    // The mark stays unset too, as it belongs only to an event that was due.
    EXPECT_FALSE(prefs->contains(QString::fromLatin1(AnalyticsService::kSecondSessionLoggedKey)));
}

// Completing a quiz flagged as the first also sends activation_moment, which is why that event
// stands directly after quiz_complete, ahead of the tab event.
TEST_F(AnalyticsServiceTest, ActivationIsLoggedOnceAndEndsTheFirstSession)
{
    {
        auto service = make();
        waitForTask(service->logQuizStart(QStringLiteral("all"), 5, QStringLiteral("showstopper")));
        waitForTask(service->logQuizComplete(QStringLiteral("all"), 42, 4, 5, true));
        waitForTask(service->logTabSelected(QStringLiteral("home"), QStringLiteral("you"), QStringLiteral("tap")));
        // Adds nothing, because the quiz completion above has already used up the one activation.
        waitForTask(service->logActivationMoment());
    }
    {
        // A new service on the same store. It must learn from the stored mark that activation is
        // over, even when a quiz is again reported as the first.
        auto restarted = make();
        waitForTask(restarted->logActivationMoment());
        waitForTask(restarted->logQuizComplete(QStringLiteral("all"), 1, 1, 5, true));
    }
    QStringList names;
    QList<qint64> firstSession;
    for (const RecordedEvent &event : sink->events) {
        names << event.name;
        firstSession << event.value("is_first_session")->toLongLong();
    }
    EXPECT_EQ(
        names, QStringList({ "quiz_start", "quiz_complete", "activation_moment", "tab_selected", "quiz_complete" }));
    // The activation event itself already carries 0, so the first session ends before that event
    // is put together.
    EXPECT_EQ(firstSession, QList<qint64>({ 1, 1, 0, 0, 0 }));
    const RecordedEvent &complete = sink->events[1];
    // The method takes seconds and the event carries milliseconds: 42 becomes 42000.
    EXPECT_EQ(complete.value("total_time_ms"), QVariant(qint64(42000)));
    EXPECT_EQ(complete.value("is_first_quiz"), QVariant(qint64(1)));
    EXPECT_EQ(sink->events[2].value("event_source"), QVariant(QStringLiteral("first_quiz_complete")));
}

// The mark is stored before the event is sent. If storing fails, the event is held back, because
// without a mark it could be sent again on the next start.
TEST_F(AnalyticsServiceTest, AMarkThatCannotBeStoredLogsNothingAndFailsNothing)
{
    auto service = make();
    // Only after make(), which would throw if writes already failed.
    prefs->setFailWrites(true);
    DebugLineCapture capture;
    EXPECT_NO_THROW(waitForTask(service->logAppFirstOpenOur()));
    EXPECT_NO_THROW(waitForTask(service->logActivationMoment()));
    EXPECT_TRUE(sink->events.isEmpty());
    // One line for each of the two calls.
    EXPECT_EQ(capture.lines().size(), 2);
}

TEST_F(AnalyticsServiceTest, WithoutASinkEverythingCompletesAndNothingIsPrinted)
{
    auto service = make(false);
    EXPECT_FALSE(service->hasSink());
    DebugLineCapture capture;
    waitForTask(service->logAppFirstOpenOur());
    // Past the 24 hours needed for the second session, so that its mark gets written below.
    clock->advance(25h);
    waitForTask(service->maybeLogSecondSessionStart());
    waitForTask(service->logQuizComplete(QStringLiteral("all"), 3, 2, 5, true));
    // The lambda holds its own copy of the service pointer, so the send does not depend on the
    // local variable.
    waitForTask(AnalyticsService::bestEffort([service] { return service->logQThumbs(3, "standard", "up"); }));
    waitForTask(service->logShareFact(3));
    waitForTask(service->logShareScore(4, 5));
    EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join('\n').toStdString();
    // The marks are still kept.
    EXPECT_TRUE(prefs->getBool(QString::fromLatin1(AnalyticsService::kSecondSessionLoggedKey)).value_or(false));
    // Set by the quiz completion above, whose last argument says it was the first quiz.
    EXPECT_TRUE(prefs->getBool(QString::fromLatin1(AnalyticsService::kFirstSessionDoneKey)).value_or(false));
}

// Covers a sink that fails during the call and one that fails later, while its result is awaited.
// Both end in the same single line and the caller sees no exception.
TEST_F(AnalyticsServiceTest, AFailingSinkPrintsOneLineAndFailsNothing)
{
    auto service = make();
    for (auto mode : { RecordingAnalyticsSink::Mode::failAtOnce, RecordingAnalyticsSink::Mode::failLater }) {
        sink->mode = mode;
        // A new capture for each mode, so that each must print its own line.
        DebugLineCapture capture;
        EXPECT_NO_THROW(waitForTask(service->logWelcomeSkipped()));
        EXPECT_EQ(capture.lines(), QStringList({ QStringLiteral("Optional analytics event unavailable") }));
    }
}

TEST_F(AnalyticsServiceTest, BestEffortNeverThrowsAndWaitsOnlyUpToItsLimit)
{
    struct Case {
        const char *what;
        std::function<QCoro::Task<>()> send;
        bool printed;
    };
    // Nothing in the test ever completes this, so a send that waits on it can only be ended by the
    // time limit.
    auto stalled = std::make_shared<Completion<void>>();
    const Case cases[] = {
        { "delivered", []() -> QCoro::Task<> { co_return; }, false },
        { "fails", []() -> QCoro::Task<> { throw std::runtime_error("no"); }, true },
        { "never finishes", [stalled]() -> QCoro::Task<> { co_await stalled->wait(); }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DebugLineCapture capture;
        // The short limit of 20 ms keeps the stalled case from holding up the run.
        EXPECT_NO_THROW(waitForTask(AnalyticsService::bestEffort(c.send, 20ms)));
        EXPECT_EQ(capture.lines().contains(QStringLiteral("Optional analytics delivery unavailable")), c.printed);
    }
    // A send function that throws before it has made a task.
    DebugLineCapture capture;
    // The lambda has no co_ keyword, so it is a plain function and not a coroutine: the exception
    // leaves the call itself and no task exists to carry it.
    std::function<QCoro::Task<>()> throwsSynchronously = []() -> QCoro::Task<> { throw std::logic_error("before"); };
    EXPECT_NO_THROW(waitForTask(AnalyticsService::bestEffort(throwsSynchronously, 20ms)));
    EXPECT_EQ(capture.lines(), QStringList({ QStringLiteral("Optional analytics delivery unavailable") }));
}

// Each row calls one log method and gives the exact name, parameter order and values expected.
// Arguments and parameters do not always share an order: logQThumbs takes the quiz type before the
// verdict but sends it after.
TEST_F(AnalyticsServiceTest, EventsCarryTheirNamesAndParametersInOrder)
{
    struct Case {
        // Takes the service as an argument because the table is built before the service exists.
        std::function<QCoro::Task<>(AnalyticsService &)> log;
        const char *name;
        QStringList params; // after the common ones
        QVariantList values;
    };
    // Some values are changed on the way: 12 seconds become 12000 ms, a correct answer becomes 1,
    // and the milestone type is the streak length as text.
    const Case cases[] = {
        { [](auto &s) { return s.logTabSelected("daily", "home", "tap"); }, "tab_selected",
            { "from_tab", "to_tab", "trigger" }, { "daily", "home", "tap" } },
        { [](auto &s) { return s.logEngagementAskShown("rate"); }, "engagement_ask_shown",
            { "ask_type", "trigger_reason" }, { "rate", "quiz_complete" } },
        { [](auto &s) { return s.logEngagementAskAccepted("rate"); }, "engagement_ask_accepted", { "ask_type" },
            { "rate" } },
        { [](auto &s) { return s.logEngagementAskDismissed("rate"); }, "engagement_ask_dismissed", { "ask_type" },
            { "rate" } },
        { [](auto &s) { return s.logQuizStart("all", 30, "quickfire"); }, "quiz_start",
            { "category", "quiz_length", "quiz_type" }, { "all", qint64(30), "quickfire" } },
        { [](auto &s) { return s.logQuizComplete("all", 12, 8, 10, false, "survival"); }, "quiz_complete",
            { "category", "score", "total_questions", "total_time_ms", "quiz_type", "is_first_quiz" },
            { "all", qint64(8), qint64(10), qint64(12000), "survival", qint64(0) } },
        { [](auto &s) { return s.logFirstQuizFollowup(); }, "first_quiz_followup", { "action" }, { "browse" } },
        { [](auto &s) { return s.logDailyChallengeComplete(true, 6); }, "daily_challenge_answered",
            { "streak_length", "correct" }, { qint64(6), qint64(1) } },
        { [](auto &s) { return s.logQThumbs(17, "standard", "down"); }, "q_thumbs",
            { "question_id", "verdict", "quiz_type" }, { qint64(17), "down", "standard" } },
        { [](auto &s) { return s.logTitleUpgrade("Sprout", 120); }, "title_unlocked", { "title_name", "total_correct" },
            { "Sprout", qint64(120) } },
        { [](auto &s) { return s.logStreakMilestone(7); }, "streak_milestone", { "streak_length", "milestone_type" },
            { qint64(7), "7" } },
        { [](auto &s) { return s.logBadgeUnlock("plants"); }, "badge_unlocked", { "badge_name" }, { "plants" } },
        { [](auto &s) { return s.logWelcomeScreenShown(); }, "welcome_screen_shown", {}, {} },
    };
    auto service = make();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink->events.clear();
        waitForTask(c.log(*service));
        // Exactly one event per row also depends on the quiz_complete row passing false for the
        // first quiz, since true would add an activation event.
        ASSERT_EQ(sink->events.size(), 1);
        const RecordedEvent &event = sink->events.front();
        EXPECT_EQ(event.name, QString::fromLatin1(c.name));
        // Skips the six common parameters, which have their own test above.
        EXPECT_EQ(event.names().mid(6), c.params);
        QVariantList values;
        for (const AnalyticsParam &p : event.params.mid(6))
            values << p.value;
        EXPECT_EQ(values, c.values);
    }
}

// Reads the machine the test runs on, so apart from the Linux model name it can only check the
// form of the values.
TEST(AnalyticsPlatform, NamesTheRealPlatformAndBuild)
{
    const AnalyticsPlatform platform = AnalyticsPlatform::current();
#ifdef Q_OS_LINUX
    EXPECT_EQ(platform.deviceModel, QStringLiteral("linux"));
#endif
    EXPECT_FALSE(platform.osVersion.isEmpty());
    // Language tags use a hyphen, as in en-GB, whereas Qt locale names use an underscore, as in
    // en_GB.
    EXPECT_FALSE(platform.languageTag.contains(QLatin1Char('_')));
    EXPECT_FALSE(platform.appVersion.isEmpty());
    EXPECT_FALSE(platform.buildNumber.isEmpty());
}

// Asking twice must give the same pointer. Moving between pages through the observer sends no
// event of its own.
TEST_F(AnalyticsServiceTest, TheNavigatorObserverIsMadeOnceAndRecordsNothing)
{
    auto service = make();
    NavigatorObserver *observer = service->observer();
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(service->observer(), observer);
    observer->didPush(QUrl(QStringLiteral("qrc:/Quiz.qml")));
    observer->didPop(QUrl(QStringLiteral("qrc:/Quiz.qml")));
    EXPECT_TRUE(sink->events.isEmpty());
}
