/*
 * Builds analytics events and hands them to an optional sink, keeping delivery failures away from
 * the caller. The log methods choose a name and parameters; _logEvent has _assemble add the app,
 * device and session fields, then awaits the sink. The preferences store holds the install id and
 * the marks behind the one-time events (first open, second session, activation). Each mark is
 * written before its event is sent, so a failed delivery is not repeated. Instances come from
 * create, which settles the device id and platform before construction.
 */
#include "services/analytics/analytics_service.h"

#include "config/build_config.h"
#include "utils/deadline.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QLocale>
#include <QSysInfo>

#include <cstdint>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The value a sink receives, or none for a parameter that is left out.
std::optional<QVariant> normalisedValue(const QVariant &value)
{
    // A parameter without a value is dropped, so it takes no room in the event and cannot replace
    // an earlier value of the same name.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    // Flags reach the sink as the integer 1 or 0, the same form _assemble uses for
    // is_first_session.
    case QMetaType::Bool:
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
        // A value above INT64_MAX would turn negative as a signed number, so it goes out as text:
        // 9223372036854775807 stays a number, 9223372036854775808 becomes a string.
        if (value.toULongLong() <= quint64(INT64_MAX))
            return QVariant(value.toLongLong());
        return QVariant(value.toString());
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return value;
    case QMetaType::QVariantList:
        return value;
    // Converted so that a sink meets one list type. The entries inside a list are not normalised
    // one by one.
    case QMetaType::QStringList:
        return QVariant(QVariantList(value.toList()));
    // A type without a string conversion arrives here as an empty string; it is not left out.
    default:
        return QVariant(value.toString());
    }
}

// An ordered map: a second value under a name replaces the first in place.
void put(AnalyticsParams &params, const QString &name, const QVariant &value)
{
    for (AnalyticsParam &param : params) {
        if (param.name == name) {
            param.value = value;
            return;
        }
    }
    params.append({ name, value });
}

// logAppFirstOpenOur writes the form with milliseconds, which is tried first; plain ISO text is
// accepted too. Text that fits neither gives none, and maybeLogSecondSessionStart then acts as if
// no first open were known.
std::optional<QDateTime> parseStoredTime(const QString &text)
{
    for (Qt::DateFormat format : { Qt::ISODateWithMs, Qt::ISODate }) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

// A task that has nothing to wait for, so that log methods which send nothing can still be awaited
// like the others.
QCoro::Task<> done()
{
    co_return;
}

} // namespace

AnalyticsPlatform AnalyticsPlatform::current()
{
    AnalyticsPlatform platform;
    platform.appVersion = QString::fromUtf8(BuildConfig::appVersion);
    platform.buildNumber = QString::fromUtf8(BuildConfig::buildNumber);
    // QLocale joins language and territory with an underscore, so en_US becomes en-US.
    platform.languageTag = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
#ifdef Q_OS_WIN
    platform.deviceModel = QStringLiteral("windows");
#else
    // This is the kernel's name, such as linux or darwin, not a hardware model.
    platform.deviceModel = QSysInfo::kernelType();
#endif
    platform.osVersion = QSysInfo::prettyProductName();
    return platform;
}

// Dereferences options.platform, so the caller must have filled it in; create does. The body
// relies on m_clock, which the initialiser list has already taken over from options.
AnalyticsService::AnalyticsService(Key, Options options, QString deviceId)
    : m_preferences(std::move(options.preferences))
    , m_sink(std::move(options.sink))
    , m_clock(std::move(options.clock))
    , m_platform(std::move(*options.platform))
    , m_deviceId(std::move(deviceId))
{
    m_sessionId = _newSessionId();
    m_lastActivity = m_clock->nowLocal();
}

QCoro::Task<AnalyticsServicePtr> AnalyticsService::create(Options options)
{
    // These three are required. The sink is not checked because _logEvent copes with having none.
    requireService(options.preferences, "PreferencesStore");
    requireService(options.clock, "Clock");
    requireService(options.random, "RandomSource");
    if (!options.platform)
        options.platform = AnalyticsPlatform::current();

    // The id the device authenticates with is a credential; events carry an
    // id of their own.
    const QString idKey = key(kInstallIdKey);
    // A missing id and an empty one are treated alike: a new UUID is made and stored, and later
    // launches read it back. Replacing the stored value would make this install look like a new
    // device.
    QString deviceId = options.preferences->getString(idKey).value_or(QString());
    if (deviceId.isEmpty()) {
        deviceId = uuid4(*options.random);
        options.preferences->setString(idKey, deviceId);
    }

    // Everything needed from options has to be read before this move. The object must be owned by
    // a shared_ptr, since logQuizComplete calls shared_from_this.
    auto service = std::make_shared<AnalyticsService>(Key(), std::move(options), std::move(deviceId));
    co_await service->_initUserProperties();
    co_return service;
}

QCoro::Task<> AnalyticsService::_initUserProperties()
{
    // No user properties are set on a sink.
    co_return;
}

// Awaits an optional delivery under a time limit and swallows whatever it throws. send is called
// inside the try block, so an exception thrown while the task is being created is caught as well.
QCoro::Task<> AnalyticsService::bestEffort(std::function<QCoro::Task<>()> send, std::chrono::milliseconds limit)
{
    try {
        co_await withDeadline(send(), limit);
    } catch (...) {
        qCDebug(lcAnalytics).noquote() << "Optional analytics delivery unavailable";
    }
}

// The gap is measured from the previous event, not from the start of the session, so a session
// goes on as long as events keep coming. A gap of exactly kSessionGap still belongs to the old
// session, and so does a clock that was set back.
void AnalyticsService::_bumpActivity()
{
    const QDateTime now = m_clock->nowLocal();
    if (m_lastActivity.msecsTo(now) > std::chrono::milliseconds(kSessionGap).count())
        m_sessionId = _newSessionId();
    m_lastActivity = now;
}

// The id is the current time in microseconds, written in base 36. The clock is read in
// milliseconds, so the number is a multiple of 1000: 1 ms after the epoch gives 1000, which is
// "rs". Two sessions started in the same millisecond would get the same id.
QString AnalyticsService::_newSessionId() const
{
    const qint64 micros = m_clock->nowUtc().toMSecsSinceEpoch() * 1000;
    return QString::number(micros, 36);
}

// The test is for whether an answer is cached, not for whether it is true. Anything but a stored
// true counts as the first session, which therefore lasts until logActivationMoment sets the mark,
// however often the session id changes.
bool AnalyticsService::_firstSession()
{
    if (!m_isFirstSession) {
        try {
            m_isFirstSession = m_preferences->getBool(key(kFirstSessionDoneKey)) != true;
        } catch (const std::exception &) {
            // Unreadable now; ask again at the next event.
            return true;
        }
    }
    return *m_isFirstSession;
}

// Tells the caller whether the event may go out. On false the callers stop without sending, so a
// one-time event whose mark could not be stored may be tried again at a later call.
bool AnalyticsService::_storeMark(const char *name, const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const std::exception &error) {
        qCDebug(lcAnalytics).noquote() << "AnalyticsService: could not store" << name << "(" << error.what()
                                       << "); event not logged.";
        return false;
    }
}

std::optional<AnalyticsParams> AnalyticsService::_assemble(const QString &name, const AnalyticsParams &params)
{
    // Has to come before the fields are gathered, because it may renew the session_id that they
    // copy.
    _bumpActivity();
    AnalyticsParams map {
        { QStringLiteral("app_id"), QStringLiteral("tamsel") },
        { QStringLiteral("app_version"), m_platform.appVersion },
        { QStringLiteral("build_number"), m_platform.buildNumber },
        { QStringLiteral("device_id"), m_deviceId },
        { QStringLiteral("session_id"), m_sessionId },
        { QStringLiteral("is_first_session"), qint64(_firstSession() ? 1 : 0) },
    };
    for (const AnalyticsParam &param : params) {
        // An event's parameter named like one of the fields above replaces that field and does not
        // add to the count.
        if (auto value = normalisedValue(param.value))
            put(map, param.name, *value);
    }
    // The six fields above count too, so with the 25 named in the message an event has room for 19
    // names of its own. An event over the limit is dropped whole, not cut short.
    if (map.size() > kMaxParams) {
        qCDebug(lcAnalytics).noquote()
            << QStringLiteral("AnalyticsService: event %1 exceeds 25 params (%2); Event suppressed.")
                   .arg(name)
                   .arg(map.size());
        return std::nullopt;
    }
    return map;
}

// The arguments are taken by value because the coroutine can outlive the caller's temporaries. A
// QCoro task starts running when it is called, so the event is assembled with the session and time
// of the call, not of the await.
QCoro::Task<> AnalyticsService::_logEvent(QString name, AnalyticsParams params)
{
    const std::optional<AnalyticsParams> map = _assemble(name, params);
    // This copy keeps the sink alive while the send is suspended. Nothing after that await touches
    // the service's members.
    const std::shared_ptr<AnalyticsSink> sink = m_sink;
    // Assembly has already run by now, so session activity is tracked even without a sink.
    if (!map || !sink)
        co_return;
    try {
        co_await sink->logEvent(name, *map);
    } catch (...) {
        qCDebug(lcAnalytics).noquote() << "Optional analytics event unavailable";
    }
}

QCoro::Task<> AnalyticsService::logAppFirstOpenOur()
{
    const QString markKey = key(kFirstOpenAtKey);
    // Starts as true so that a read that throws ends in the early return below.
    bool present = true;
    try {
        present = m_preferences->contains(markKey);
    } catch (const std::exception &) {
        // An unreadable store must not log the first open a second time.
    }
    if (present)
        co_return;
    // Stored in UTC, so a change of time zone does not shift the hours counted from it. The text
    // serves both as the mark and as the start time for maybeLogSecondSessionStart.
    const QString at = m_clock->nowUtc().toUTC().toString(Qt::ISODateWithMs);
    if (!_storeMark(kFirstOpenAtKey, [&] { m_preferences->setString(markKey, at); }))
        co_return;
    // g++ 12 cannot keep a braced list alive across co_await: build it first.
    AnalyticsParams params;
    params.append({ QStringLiteral("device_lang"), m_platform.languageTag });
    params.append({ QStringLiteral("device_model"), m_platform.deviceModel });
    params.append({ QStringLiteral("os_version"), m_platform.osVersion });
    co_await _logEvent(QStringLiteral("app_first_open_our"), std::move(params));
}

// Sends its event at most once, and not before 24 hours have passed since the stored first open.
// The early returns leave the mark unset, so a later call checks again.
QCoro::Task<> AnalyticsService::maybeLogSecondSessionStart()
{
    std::optional<QDateTime> firstOpen;
    try {
        if (m_preferences->getBool(key(kSecondSessionLoggedKey)) == true)
            co_return;
        if (auto stored = m_preferences->getString(key(kFirstOpenAtKey)))
            firstOpen = parseStoredTime(*stored);
    } catch (const std::exception &) {
        co_return;
    }
    if (!firstOpen)
        co_return;
    // The division drops part hours: 23 h 59 min gives 23 and stops below, while exactly 24 h
    // passes. A first open later than the current time gives zero or less and stops too.
    const qint64 hours = firstOpen->msecsTo(m_clock->nowUtc()) / (3600 * 1000);
    if (hours < 24)
        co_return;
    if (!_storeMark(kSecondSessionLoggedKey, [&] { m_preferences->setBool(key(kSecondSessionLoggedKey), true); }))
        co_return;
    co_await logSecondSessionStart(hours);
}

// Sends without any check of its own; the age and once-only rules are applied in
// maybeLogSecondSessionStart. Like most log methods here it is not a coroutine but hands on the
// task of _logEvent, so its braced list does not have to live across a co_await.
QCoro::Task<> AnalyticsService::logSecondSessionStart(qint64 hours)
{
    return _logEvent(QStringLiteral("second_session_start"), { { QStringLiteral("hours_since_first_open"), hours } });
}

QCoro::Task<> AnalyticsService::logActivationMoment()
{
    const QString markKey = key(kFirstSessionDoneKey);
    bool done = true;
    try {
        done = m_preferences->getBool(markKey) == true;
    } catch (const std::exception &) {
        // Unknown: logging it twice would be worse than not at all.
    }
    if (done)
        co_return;
    if (!_storeMark(kFirstSessionDoneKey, [&] { m_preferences->setBool(markKey, true); }))
        co_return;
    // The cached answer is changed before the event is assembled, so activation_moment itself
    // already carries is_first_session 0.
    m_isFirstSession = false;
    AnalyticsParams params;
    params.append({ QStringLiteral("event_source"), QStringLiteral("first_quiz_complete") });
    co_await _logEvent(QStringLiteral("activation_moment"), std::move(params));
}

QCoro::Task<> AnalyticsService::logWelcomeScreenShown()
{
    return _logEvent(QStringLiteral("welcome_screen_shown"));
}

QCoro::Task<> AnalyticsService::logWelcomeSkipped()
{
    return _logEvent(QStringLiteral("welcome_skipped"));
}

QCoro::Task<> AnalyticsService::logTabSelected(const QString &fromTab, const QString &toTab, const QString &trigger)
{
    return _logEvent(QStringLiteral("tab_selected"),
        { { QStringLiteral("from_tab"), fromTab }, { QStringLiteral("to_tab"), toTab },
            { QStringLiteral("trigger"), trigger } });
}

QCoro::Task<> AnalyticsService::logEngagementAskShown(const QString &askType)
{
    return _logEvent(QStringLiteral("engagement_ask_shown"),
        { { QStringLiteral("ask_type"), askType },
            { QStringLiteral("trigger_reason"), QStringLiteral("quiz_complete") } });
}

QCoro::Task<> AnalyticsService::logEngagementAskAccepted(const QString &askType)
{
    return _logEvent(QStringLiteral("engagement_ask_accepted"), { { QStringLiteral("ask_type"), askType } });
}

QCoro::Task<> AnalyticsService::logEngagementAskDismissed(const QString &askType)
{
    return _logEvent(QStringLiteral("engagement_ask_dismissed"), { { QStringLiteral("ask_type"), askType } });
}

QCoro::Task<> AnalyticsService::logQuizStart(const QString &category, int quizLength, const QString &quizType)
{
    return _logEvent(QStringLiteral("quiz_start"),
        { { QStringLiteral("category"), category }, { QStringLiteral("quiz_length"), quizLength },
            { QStringLiteral("quiz_type"), quizType } });
}

// Sends quiz_complete and, for a first quiz, also activation_moment. The returned task ends after
// both have been dealt with.
QCoro::Task<> AnalyticsService::logQuizComplete(const QString &category, qint64 durationSeconds, int score,
    int totalQuestions, bool isFirstQuiz, const QString &quizType)
{
    // Holds the service alive while this coroutine is suspended, even if the caller lets go of its
    // own pointer.
    auto self = shared_from_this();
    // The event is assembled at once; the activation mark does not wait for
    // its delivery.
    AnalyticsParams params;
    params.append({ QStringLiteral("category"), category });
    params.append({ QStringLiteral("score"), score });
    params.append({ QStringLiteral("total_questions"), totalQuestions });
    // The caller gives seconds and the event carries milliseconds: 95 becomes 95000.
    params.append({ QStringLiteral("total_time_ms"), durationSeconds * 1000 });
    params.append({ QStringLiteral("quiz_type"), quizType });
    params.append({ QStringLiteral("is_first_quiz"), isFirstQuiz });
    // Called before logActivationMoment, so this event records is_first_session as it stood before
    // the activation mark clears it. Swapping the two would report a first quiz as belonging to a
    // later session.
    QCoro::Task<> complete = _logEvent(QStringLiteral("quiz_complete"), std::move(params));
    if (isFirstQuiz)
        co_await self->logActivationMoment();
    co_await std::move(complete);
}

QCoro::Task<> AnalyticsService::logFirstQuizFollowup()
{
    return _logEvent(QStringLiteral("first_quiz_followup"), { { QStringLiteral("action"), QStringLiteral("browse") } });
}

// Sent for right and wrong answers alike; the correct parameter tells them apart.
QCoro::Task<> AnalyticsService::logDailyChallengeComplete(bool correct, int streakLength)
{
    return _logEvent(QStringLiteral("daily_challenge_answered"),
        { { QStringLiteral("streak_length"), streakLength }, { QStringLiteral("correct"), correct } });
}

QCoro::Task<> AnalyticsService::logQThumbs(qint64 questionId, const QString &quizType, const QString &verdict)
{
    return _logEvent(QStringLiteral("q_thumbs"),
        { { QStringLiteral("question_id"), questionId }, { QStringLiteral("verdict"), verdict },
            { QStringLiteral("quiz_type"), quizType } });
}

QCoro::Task<> AnalyticsService::logTitleUpgrade(const QString &titleName, qint64 totalCorrect)
{
    return _logEvent(QStringLiteral("title_unlocked"),
        { { QStringLiteral("title_name"), titleName }, { QStringLiteral("total_correct"), totalCorrect } });
}

QCoro::Task<> AnalyticsService::logStreakMilestone(int streakLength)
{
    // The streak goes out twice, as a number and as text: 7 gives streak_length 7 and
    // milestone_type "7".
    return _logEvent(QStringLiteral("streak_milestone"),
        { { QStringLiteral("streak_length"), streakLength },
            { QStringLiteral("milestone_type"), QString::number(streakLength) } });
}

QCoro::Task<> AnalyticsService::logBadgeUnlock(const QString &badgeName)
{
    return _logEvent(QStringLiteral("badge_unlocked"), { { QStringLiteral("badge_name"), badgeName } });
}

QCoro::Task<> AnalyticsService::logQuizQuestionShown(
    qint64 questionId, int qIndex, const QString &category, const QString &subcategory, const QString &quizType)
{
    return _logEvent(QStringLiteral("quiz_question_shown"),
        { { QStringLiteral("question_id"), questionId }, { QStringLiteral("q_index"), qIndex },
            { QStringLiteral("category"), category }, { QStringLiteral("subcategory"), subcategory },
            { QStringLiteral("quiz_type"), quizType } });
}

namespace {
// The parameters that the answer events have in common. A change here reaches all five methods
// that log under kAnswered.
AnalyticsParams answeredParams(
    qint64 questionId, int qIndex, bool correct, qint64 timeMs, const QString &category, const QString &quizType)
{
    return { { QStringLiteral("question_id"), questionId }, { QStringLiteral("q_index"), qIndex },
        { QStringLiteral("correct"), correct }, { QStringLiteral("time_ms"), timeMs },
        { QStringLiteral("category"), category }, { QStringLiteral("quiz_type"), quizType } };
}

// The kinds of question share one event name. Two truths, slider, match and rank add a
// question_type; logQuestionAnswered sends none, so its events are known by the missing parameter.
const QString kAnswered = QStringLiteral("quiz_question_answered");
} // namespace

QCoro::Task<> AnalyticsService::logQuestionAnswered(
    qint64 questionId, int qIndex, bool correct, qint64 timeMs, const QString &category, const QString &quizType)
{
    return _logEvent(kAnswered, answeredParams(questionId, qIndex, correct, timeMs, category, quizType));
}

QCoro::Task<> AnalyticsService::logTwoTruthsLieAnswered(
    qint64 questionId, int qIndex, bool correct, qint64 timeMs, const QString &category, const QString &quizType)
{
    AnalyticsParams params = answeredParams(questionId, qIndex, correct, timeMs, category, quizType);
    params.append({ QStringLiteral("question_type"), QStringLiteral("two_truths_lie") });
    return _logEvent(kAnswered, params);
}

QCoro::Task<> AnalyticsService::logSliderAnswered(qint64 questionId, int qIndex, bool correct, qint64 timeMs,
    const QString &category, const QString &quizType, qint64 proximityPct)
{
    // With the six shared parameters, two of its own and the six from _assemble, this event comes
    // to 14.
    AnalyticsParams params = answeredParams(questionId, qIndex, correct, timeMs, category, quizType);
    params.append({ QStringLiteral("question_type"), QStringLiteral("slider") });
    params.append({ QStringLiteral("slider_proximity_pct"), proximityPct });
    return _logEvent(kAnswered, params);
}

QCoro::Task<> AnalyticsService::logMatchAnswered(qint64 questionId, int qIndex, bool correct, qint64 timeMs,
    const QString &category, const QString &quizType, qint64 correctPairs)
{
    AnalyticsParams params = answeredParams(questionId, qIndex, correct, timeMs, category, quizType);
    params.append({ QStringLiteral("question_type"), QStringLiteral("match") });
    params.append({ QStringLiteral("correct_pairs"), correctPairs });
    return _logEvent(kAnswered, params);
}

QCoro::Task<> AnalyticsService::logRankAnswered(qint64 questionId, int qIndex, bool correct, qint64 timeMs,
    const QString &category, const QString &quizType, qint64 correctPositions)
{
    AnalyticsParams params = answeredParams(questionId, qIndex, correct, timeMs, category, quizType);
    params.append({ QStringLiteral("question_type"), QStringLiteral("rank") });
    params.append({ QStringLiteral("correct_positions"), correctPositions });
    return _logEvent(kAnswered, params);
}

// Sends nothing and does not pass through _assemble, so a call neither renews the session nor
// counts as activity. The same holds for the two methods that follow.
QCoro::Task<> AnalyticsService::logShareFact(qint64)
{
    return done();
}

QCoro::Task<> AnalyticsService::logShareScore(int, int)
{
    return done();
}

QCoro::Task<> AnalyticsService::logQuestionContextEvent(
    const QString &, const AnalyticsParams &, const AnalyticsParams &)
{
    return done();
}

// Created at the first request and returned again afterwards. The service keeps ownership, so the
// pointer must not be deleted by the caller or used after the service is gone.
NavigatorObserver *AnalyticsService::observer()
{
    if (!m_observer)
        m_observer = std::make_unique<NavigatorObserver>();
    return m_observer.get();
}
