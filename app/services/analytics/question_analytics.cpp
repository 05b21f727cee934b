/*
 * Builds the properties that may be reported for a quiz question and times what the player does
 * with it. A context comes first, made from the question alone or with its practice, and an
 * attempt carries it through shown, answer, explanation and source, or through abandon. One-way
 * flags guard these steps, so a repeated or late call does nothing, and two stopwatches that pause
 * in the background supply think and dwell times. A journey holds one current attempt, counts
 * accepted answers and closes on completion or abandonment. Events reach the analytics service
 * through one fire-and-forget helper.
 */
#include "services/analytics/question_analytics.h"

#include "utils/canonical_json.h"
#include "utils/json_util.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

// The largest signed 32-bit value; ids and revisions above it are treated as not public.
constexpr qint64 kMaxPublicInt = 2'147'483'647;
// Counted in UTF-16 units, as QString::size() does, so the limit can be checked before the text is
// encoded or parsed. Exactly 65,536 still passes.
constexpr qsizetype kMaxSnapshotChars = 65'536;
constexpr std::size_t kMaxListElements = 100;
constexpr std::size_t kMaxPairElements = 4;

// An allowlist for the top-level keys of a question record. One key outside it rejects the whole
// record, so a new field in the question data costs its questions their digest until it is added
// here and the array size raised.
constexpr std::array<std::string_view, 35> kPublicKeys {
    "category",
    "correct_index",
    "data_source",
    "difficulty",
    "explanation",
    "fact_id",
    "fact_revision",
    "id",
    "is_animal_correct",
    "lie_index",
    "match_pairs",
    "multiplayer_safe",
    "options",
    "primary_claim",
    "primary_food",
    "question",
    "rank_ascending",
    "rank_by",
    "rank_items",
    "rank_unit",
    "read_seconds",
    "related_question_ids",
    "slider_answer",
    "slider_max",
    "slider_min",
    "slider_step",
    "slider_tolerance",
    "slider_unit",
    "source",
    "source_id",
    "source_ids",
    "statements",
    "subcategory",
    "type",
    "variant_revision",
};

bool inPublicRange(qint64 value)
{
    return value >= 1 && value <= kMaxPublicInt;
}

// An integer token from 1 to 2,147,483,647.
std::optional<qint64> publicInteger(const Json &object, std::string_view key)
{
    const auto value = json_util::optInteger(object, key);
    // Zero, negative and too large numbers come back as if the key were absent, so callers have a
    // single case to handle.
    if (value && inPublicRange(*value))
        return value;
    return std::nullopt;
}

// True for null, text, booleans and finite numbers. Arrays and objects fail, which keeps nested
// data out of a snapshot.
bool isScalar(const Json &value)
{
    if (value.is_null() || value.is_string() || value.is_boolean())
        return true;
    if (value.is_number_float())
        return std::isfinite(value.get<double>());
    return value.is_number();
}

// Accepts null or an array of up to four objects whose keys are limited to the two names. A key
// may be missing: {"label": "a"} passes for label and value, while {"label": "a", "note": "b"}
// fails. An empty array passes too.
bool isPairList(const Json &value, std::string_view first, std::string_view second)
{
    if (value.is_null())
        return true;
    if (!value.is_array() || value.size() > kMaxPairElements)
        return false;
    for (const Json &element : value) {
        if (!element.is_object())
            return false;
        for (const auto &[name, member] : element.items()) {
            if ((name != first && name != second) || !isScalar(member))
                return false;
        }
    }
    return true;
}

// Expects an object, which decodedRecord has already made sure of. The test is all or nothing:
// nothing is stripped from a record that fails, so a digest stands for the complete record.
bool passesSnapshotTest(const Json &record)
{
    for (const auto &[name, value] : record.items()) {
        if (std::find(kPublicKeys.begin(), kPublicKeys.end(), name) == kPublicKeys.end())
            return false;
        // The two pair lists must be handled before the general array branch, because their
        // elements are objects and isScalar would refuse them.
        if (name == "rank_items") {
            if (!isPairList(value, "label", "value"))
                return false;
        } else if (name == "match_pairs") {
            if (!isPairList(value, "left", "right"))
                return false;
        } else if (value.is_array()) {
            if (value.size() > kMaxListElements)
                return false;
            if (!std::all_of(value.begin(), value.end(), isScalar))
                return false;
        } else if (!isScalar(value)) {
            return false;
        }
    }
    return true;
}

// The record's id as the question reader takes it: a number equal to the id.
bool idMatches(const Json &record, qint64 id)
{
    // A record with "id": 12 or 12.0 matches the id 12; one with the text "12", or with no id,
    // does not.
    const auto it = record.find("id");
    if (it == record.end() || !it->is_number())
        return false;
    if (json_util::isInteger(*it))
        return it->get<qint64>() == id;
    if (it->is_number_float())
        return it->get<double>() == double(id);
    return false;
}

// Overwrites the value in place when the name exists and appends otherwise, so names stay unique
// and the insertion order holds.
void setProperty(AnalyticsParams &properties, const QString &name, const QVariant &value)
{
    for (AnalyticsParam &property : properties) {
        if (property.name == name) {
            property.value = value;
            return;
        }
    }
    properties.append({ name, value });
}

// Gives a record only for text within the size limit that parses to a JSON object; arrays, bare
// values and broken JSON give none.
std::optional<Json> decodedRecord(const QString &sourceJson)
{
    if (sourceJson.size() > kMaxSnapshotChars)
        return std::nullopt;
    const QByteArray utf8 = sourceJson.toUtf8();
    auto decoded = json_util::tryParse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!decoded || !decoded->is_object())
        return std::nullopt;
    return decoded;
}

} // namespace

MonotonicMicros systemMonotonicMicros()
{
    // The static timer belongs to this one lambda body, so all functions returned from here share
    // a starting point and their readings can be compared. It starts at the first reading, not
    // when the function is made.
    return [] {
        static const QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started.nsecsElapsed() / 1000;
    };
}

QString questionExitReasonName(QuestionExitReason reason)
{
    // These names are sent as the exit_reason value, so changing one changes what is reported.
    switch (reason) {
    case QuestionExitReason::navigation:
        return QStringLiteral("navigation");
    case QuestionExitReason::contentChanged:
        return QStringLiteral("content_changed");
    }
    return {};
}

// ---------------------------------------------------------------- context

bool QuestionAnalyticsContext::isPublicId(const QString &text)
{
    // A lowercase letter first, then up to 63 lowercase letters, digits or underscores.
    // "world_food" passes; "World food", "7up" and empty text fail.
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]{0,63}$"));
    return pattern.match(text).hasMatch();
}

namespace {
std::optional<QString> recordDigest(const Json &record, qint64 questionId)
{
    // The id is compared first, so a record stored for another question cannot lend its digest to
    // this one.
    if (!idMatches(record, questionId) || !passesSnapshotTest(record))
        return std::nullopt;
    // A record that cannot be put in canonical form counts as having no digest; the error must not
    // reach the code that shows the question.
    try {
        return contentDigest(canonicalJson(record));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
} // namespace

std::optional<QString> QuestionAnalyticsContext::snapshotDigest(const QString &sourceJson, qint64 questionId)
{
    const auto record = decodedRecord(sourceJson);
    return record ? recordDigest(*record, questionId) : std::nullopt;
}

// The question must not be null. Properties that fail their test are left out rather than sent
// altered, and the two "unknown" entries are raised later only when the record supports them.
QuestionAnalyticsContext QuestionAnalyticsContext::fromQuestion(const QuestionPtr &question)
{
    QuestionAnalyticsContext context;
    context.question = question;
    AnalyticsParams &properties = context.properties;
    properties = {
        { QStringLiteral("question_type"), question->typeName() },
        { QStringLiteral("content_provenance"), QStringLiteral("unknown") },
        { QStringLiteral("fact_context"), QStringLiteral("unknown") },
    };
    const bool idIsPublic = inPublicRange(question->id);
    if (idIsPublic)
        properties.append({ QStringLiteral("question_id"), question->id });
    if (isPublicId(question->category))
        properties.append({ QStringLiteral("category"), question->category });
    if (isPublicId(question->subcategory))
        properties.append({ QStringLiteral("subcategory"), question->subcategory });

    // Fact and variant details are read only once the record has a digest, so a record that fails
    // the snapshot test contributes nothing.
    if (const auto record = decodedRecord(question->sourceJson)) {
        if (auto digest = recordDigest(*record, question->id)) {
            properties.append({ QStringLiteral("question_snapshot_sha256"), *digest });
            setProperty(properties, QStringLiteral("content_provenance"), QStringLiteral("snapshot"));
            const auto factId = json_util::optQString(*record, "fact_id");
            const auto factRevision = publicInteger(*record, "fact_revision");
            // Id and revision go together: "bees" with revision 3 adds both and makes the fact
            // known, while "bees" with revision 0 adds neither.
            if (factId && isPublicId(*factId) && factRevision) {
                properties.append({ QStringLiteral("fact_id"), *factId });
                properties.append({ QStringLiteral("fact_revision"), *factRevision });
                setProperty(properties, QStringLiteral("fact_context"), QStringLiteral("known"));
            }
            if (const auto variant = publicInteger(*record, "variant_revision"))
                properties.append({ QStringLiteral("variant_revision"), *variant });
        }
    }
    context.isReportable = idIsPublic;
    return context;
}

// Starts from the plain context and adds what the practice can vouch for. When the fact is not
// confirmed, the plain properties stay, but the context is not reportable even if the question id
// is public.
QuestionAnalyticsContext QuestionAnalyticsContext::forPractice(
    const QuestionPtr &question, const FactPractice &practice)
{
    QuestionAnalyticsContext context = fromQuestion(question);
    // An equal id is not enough: the candidate must be the same object or hold the same source
    // text, so an edited question with a reused id does not count as part of the practice.
    const bool inPractice
        = std::any_of(practice.questions.begin(), practice.questions.end(), [&](const QuestionPtr &candidate) {
              return candidate && candidate->id == question->id
                  && (candidate == question || candidate->sourceJson == question->sourceJson);
          });
    const FactRecord &fact = practice.fact;
    // All conditions must hold together: the question is in the practice, the fact is reviewed and
    // lists this question, and the fact's id and revision are in public form.
    const bool factKnown = inPractice && fact.state == FactReviewState::reviewed
        && fact.questionIds.contains(question->id) && isPublicId(fact.id) && inPublicRange(fact.revision);

    if (factKnown) {
        // The practice's fact replaces any fact_id and fact_revision taken from the question's own
        // record.
        setProperty(context.properties, QStringLiteral("fact_id"), fact.id);
        setProperty(context.properties, QStringLiteral("fact_revision"), fact.revision);
        setProperty(context.properties, QStringLiteral("fact_context"), QStringLiteral("known"));
        static const QRegularExpression release(QStringLiteral("^\\d{1,4}\\.\\d{1,4}\\.\\d{1,16}$"));
        // A release is three dotted numbers, such as "2.15.7"; "2.15" fails. It is named only
        // beside a snapshot digest, and then the provenance moves from "snapshot" to
        // "practice_release".
        if (practice.contentRelease && release.match(*practice.contentRelease).hasMatch()
            && context.property(QStringLiteral("question_snapshot_sha256"))) {
            setProperty(context.properties, QStringLiteral("content_release"), *practice.contentRelease);
            setProperty(context.properties, QStringLiteral("content_provenance"), QStringLiteral("practice_release"));
        }
    }
    context.isReportable = factKnown;
    return context;
}

std::optional<QVariant> QuestionAnalyticsContext::property(const QString &name) const
{
    for (const AnalyticsParam &property : properties) {
        if (property.name == name)
            return property.value;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- foreground time

namespace {
qint64 clampInterval(qint64 micros)
{
    // Keeps one interval between zero and an hour, so a clock that steps back cannot subtract time
    // and a forgotten screen cannot add days.
    return std::clamp<qint64>(micros, 0, _ForegroundTime::kMaxIntervalMicros);
}
} // namespace

void _ForegroundTime::start()
{
    // A second start while running keeps the first start time, so no time is lost.
    if (!startedAtMicros)
        startedAtMicros = clock();
}

void _ForegroundTime::stop()
{
    if (!startedAtMicros)
        return;
    // Adds only the interval just ended. With a start at 2,000,000 and a stop at 5,500,000
    // microseconds, the total grows by 3,500,000, which reads as 3,500 ms.
    accumulatedMicros += clampInterval(clock() - *startedAtMicros);
    startedAtMicros.reset();
}

// Includes the running interval without stopping it. The sum is capped as well: two intervals of
// 40 minutes read as 3,600,000 ms, not 4,800,000.
qint64 _ForegroundTime::milliseconds() const
{
    qint64 micros = accumulatedMicros;
    if (startedAtMicros)
        micros += clampInterval(clock() - *startedAtMicros);
    return std::clamp<qint64>(micros / 1000, 0, kMaxMilliseconds);
}

// ---------------------------------------------------------------- attempt

namespace {
// Fills in the system clock before the constructor reads it for the stopwatch start; calling an
// empty std::function would throw.
QuestionAnalyticsAttempt::Settings withClock(QuestionAnalyticsAttempt::Settings settings)
{
    if (!settings.clock)
        settings.clock = systemMonotonicMicros();
    return settings;
}
} // namespace

QuestionAnalyticsAttempt::QuestionAnalyticsAttempt(Settings settings, QuestionAnalyticsContext context, int index)
    : m_settings(withClock(std::move(settings)))
    , m_context(std::move(context))
    , m_index(index)
    , m_stopwatchStart(m_settings.clock())
    , _think([this] { return _elapsedMicros(); })
    , _dwell([this] { return _elapsedMicros(); })
{
}

QuestionAnalyticsAttempt::~QuestionAnalyticsAttempt()
{
    // The lifecycle slot captures this and has no context object, so Qt would not drop the
    // connection by itself when the attempt goes away.
    QObject::disconnect(m_lifecycleConnection);
}

qint64 QuestionAnalyticsAttempt::_elapsedMicros() const
{
    return m_settings.clock() - m_stopwatchStart;
}

// No value means the question was never shown, which differs from a think time of zero.
std::optional<qint64> QuestionAnalyticsAttempt::thinkTimeMs() const
{
    if (!m_wasShown)
        return std::nullopt;
    return _think.milliseconds();
}

void QuestionAnalyticsAttempt::_send(std::function<QCoro::Task<>()> send)
{
    // The returned task is dropped on purpose, so nobody waits for delivery. The work may outlive
    // this attempt, which is why the lambdas passed in capture copies and the shared service
    // pointer instead of this.
    AnalyticsService::bestEffort(std::move(send));
}

void QuestionAnalyticsAttempt::notify(const QString &name, AnalyticsParams params)
{
    AnalyticsServicePtr analytics = m_settings.analytics;
    if (!analytics)
        return;
    // The question's index goes ahead of the event's own parameters. The context's properties
    // travel as a separate list.
    params.prepend({ QStringLiteral("q_index"), m_index });
    _send([analytics, name, properties = m_context.properties, params] {
        return analytics->logQuestionContextEvent(name, properties, params);
    });
}

// Only the first call counts. It begins the think time and follows the app's lifecycle from then
// on.
void QuestionAnalyticsAttempt::shown()
{
    if (m_wasShown || m_isDisposed)
        return;
    m_wasShown = true;
    const std::optional<AppLifecycleState> state = m_settings.lifecycle ? m_settings.lifecycle->state() : std::nullopt;
    // With no lifecycle object, or no state known yet, the app is taken to be in the foreground so
    // that timing still starts.
    m_inForeground = !state || *state == AppLifecycleState::resumed;
    if (m_settings.lifecycle) {
        m_lifecycleConnection = QObject::connect(m_settings.lifecycle.get(), &AppLifecycle::stateChanged,
            [this](AppLifecycleState changed) { didChangeAppLifecycleState(changed); });
    }
    // When shown in the background, the timer waits until the lifecycle reports resumed.
    if (m_inForeground)
        _think.start();
    if (m_settings.logShown && m_settings.analytics) {
        const QuestionPtr question = m_context.question;
        _send([analytics = m_settings.analytics, question, index = m_index, quizType = m_settings.quizType] {
            return analytics->logQuizQuestionShown(
                question->id, index, question->category, question->subcategory, quizType);
        });
    }
}

// Returns whether the answer was accepted, not whether it was sent: with logAnswered off or no
// service it is still true, so a journey's count does not depend on logging.
bool QuestionAnalyticsAttempt::answer(bool correct, const QuestionAnswerDetails &details)
{
    if (m_wasAnswered || m_wasAbandoned || m_isDisposed)
        return false;
    // Covers an answer given without an earlier shown() call. It comes after the guard, so a
    // refused answer does not mark the question as shown, and the shown event goes out before the
    // answered one.
    shown();
    m_wasAnswered = true;
    _think.stop();
    if (!m_settings.logAnswered)
        return true;
    _sendAnswered(correct, details);
    return true;
}

void QuestionAnalyticsAttempt::_sendAnswered(bool correct, const QuestionAnswerDetails &details)
{
    AnalyticsServicePtr analytics = m_settings.analytics;
    if (!analytics)
        return;
    const QuestionPtr question = m_context.question;
    const qint64 id = question->id;
    const int index = m_index;
    const QString quizType = m_settings.answeredQuizType.value_or(m_settings.quizType);
    const QString category = question->category;
    const qint64 timeMs = thinkTimeMs().value_or(0);

    // The kind of question picks the event. For match and rank the caller's correct flag is not
    // used; the result is worked out from the counts.
    switch (question->type) {
    case QuestionType::twoTruthsLie:
        _send([=] { return analytics->logTwoTruthsLieAnswered(id, index, correct, timeMs, category, quizType); });
        return;
    case QuestionType::slider: {
        qint64 proximity = 0;
        // A missing, infinite or NaN proximity is sent as 0. The clamp keeps the value within what
        // llround can return; 87.5 becomes 88.
        if (details.proximityPct && std::isfinite(*details.proximityPct))
            proximity = std::llround(std::clamp(*details.proximityPct, -1e15, 1e15));
        _send([=] { return analytics->logSliderAnswered(id, index, correct, timeMs, category, quizType, proximity); });
        return;
    }
    case QuestionType::match: {
        // Right exactly when every pair is right (and there is at least one).
        const qint64 pairs = details.correctPairs.value_or(0);
        const qint64 total = question->matchPairs ? question->matchPairs->size() : 0;
        const bool allRight = pairs > 0 && pairs == total;
        _send([=] { return analytics->logMatchAnswered(id, index, allRight, timeMs, category, quizType, pairs); });
        return;
    }
    case QuestionType::rank: {
        const qint64 positions = details.correctPositions.value_or(0);
        const qint64 total = question->rankItems ? question->rankItems->size() : 0;
        // Same rule as for pairs: 4 right positions of 4 count as correct, 3 of 4 do not, and a
        // question without rank items is never correct.
        const bool allRight = positions > 0 && positions == total;
        _send([=] { return analytics->logRankAnswered(id, index, allRight, timeMs, category, quizType, positions); });
        return;
    }
    case QuestionType::mcq:
    case QuestionType::binary:
        break;
    }
    _send([=] { return analytics->logQuestionAnswered(id, index, correct, timeMs, category, quizType); });
}

void QuestionAnalyticsAttempt::explanationShown()
{
    // An explanation can only follow an answer, so think time has already stopped and the two
    // timers never run together.
    if (m_isDisposed || m_explanationWasShown || !m_wasAnswered)
        return;
    m_explanationWasShown = true;
    if (m_inForeground)
        _dwell.start();
    notify(QStringLiteral("explanation_shown"));
}

// Also called by sourceOpened, dispose and the journey, so whichever comes first ends the dwell
// time and sends the event once.
void QuestionAnalyticsAttempt::explanationClosed()
{
    if (!m_explanationWasShown || m_explanationWasClosed)
        return;
    m_explanationWasClosed = true;
    _dwell.stop();
    notify(QStringLiteral("explanation_closed"), { { QStringLiteral("dwell_ms"), _dwell.milliseconds() } });
}

void QuestionAnalyticsAttempt::sourceOpened(bool factLink)
{
    if (m_isDisposed || !m_explanationWasShown)
        return;
    const QString kind = factLink ? QStringLiteral("fact_link") : QStringLiteral("citation");
    // Each kind is reported once per attempt, however often the player opens such a source.
    if (m_openedSourceKinds.contains(kind))
        return;
    m_openedSourceKinds.insert(kind);
    // Leaving for a source ends the reading of the explanation, so its closing event precedes
    // source_opened. For a second kind this call does nothing.
    explanationClosed();
    notify(QStringLiteral("source_opened"), { { QStringLiteral("source_kind"), kind } });
}

void QuestionAnalyticsAttempt::abandon(QuestionExitReason reason)
{
    // A question that was never shown or is already answered cannot be abandoned; after this,
    // answer() refuses too.
    if (m_isDisposed || !m_wasShown || m_wasAnswered || m_wasAbandoned)
        return;
    m_wasAbandoned = true;
    _think.stop();
    notify(QStringLiteral("question_abandoned"),
        { { QStringLiteral("exit_reason"), questionExitReasonName(reason) },
            { QStringLiteral("think_ms"), _think.milliseconds() } });
}

// Closes an open explanation, which sends its dwell time, but does not report an unanswered
// question as abandoned. Call abandon() first where that is wanted.
void QuestionAnalyticsAttempt::dispose()
{
    if (m_isDisposed)
        return;
    explanationClosed();
    m_isDisposed = true;
    _think.stop();
    _dwell.stop();
    if (m_wasShown)
        QObject::disconnect(m_lifecycleConnection);
}

void QuestionAnalyticsAttempt::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Every state but resumed pauses both timers. A question shown at 0 s, paused at 4 s, resumed
    // at 64 s and answered at 70 s has a think time of 10,000 ms.
    m_inForeground = state == AppLifecycleState::resumed;
    if (!m_inForeground) {
        _think.stop();
        _dwell.stop();
        return;
    }
    if (m_isDisposed)
        return;
    // Restarts just the timer whose phase is still open; otherwise returning to the app after an
    // answer would add to the think time.
    if (m_wasShown && !m_wasAnswered && !m_wasAbandoned)
        _think.start();
    if (m_explanationWasShown && !m_explanationWasClosed)
        _dwell.start();
}

// ---------------------------------------------------------------- journey

QuizAnalyticsJourney::QuizAnalyticsJourney(AnalyticsServicePtr analytics, QString quizType, bool logShown,
    bool logAnswered, std::optional<QString> answeredQuizType, std::shared_ptr<AppLifecycle> lifecycle,
    MonotonicMicros clock)
    : m_settings { std::move(analytics), std::move(quizType), logShown, logAnswered, std::move(answeredQuizType),
        std::move(lifecycle), std::move(clock) }
{
    // A caller may pass an empty clock; setting it here gives every attempt of the round the same
    // one.
    if (!m_settings.clock)
        m_settings.clock = systemMonotonicMicros();
}

QuizAnalyticsJourney::~QuizAnalyticsJourney()
{
    dispose();
}

QuestionAnalyticsAttemptPtr QuizAnalyticsJourney::prepare(const QuestionAnalyticsContext &context, int index)
{
    // Asking again for the same question object at the same index returns the running attempt with
    // its timers and flags. A different object or index disposes the old attempt and starts
    // afresh.
    if (m_attempt && m_attempt->index() == index && m_attempt->context().question == context.question)
        return m_attempt;
    if (m_attempt)
        m_attempt->dispose();
    m_attempt = std::make_shared<QuestionAnalyticsAttempt>(m_settings, context, index);
    return m_attempt;
}

bool QuizAnalyticsJourney::answer(bool correct, const QuestionAnswerDetails &details)
{
    if (m_closed || !m_attempt)
        return false;
    // Only accepted answers count, so a second answer to the same question leaves the total
    // unchanged.
    const bool taken = m_attempt->answer(correct, details);
    if (taken)
        ++m_answeredCount;
    return taken;
}

void QuizAnalyticsJourney::complete()
{
    // Closing first makes a later abandon() do nothing, so a finished quiz is not also reported as
    // abandoned.
    m_closed = true;
    if (m_attempt)
        m_attempt->explanationClosed();
}

void QuizAnalyticsJourney::abandon(QuestionExitReason reason)
{
    if (m_closed || !m_attempt)
        return;
    m_closed = true;
    // At most one of these two calls sends an event: the first needs an unanswered question, the
    // second an explanation, which needs an answer.
    m_attempt->abandon(reason);
    m_attempt->explanationClosed();
    // The quiz-level event is sent only for a reportable context, and answered_count covers the
    // whole round, not just this question.
    if (m_attempt->context().isReportable) {
        m_attempt->notify(QStringLiteral("quiz_abandoned"),
            { { QStringLiteral("exit_reason"), questionExitReasonName(reason) },
                { QStringLiteral("answered_count"), m_answeredCount } });
    }
}

void QuizAnalyticsJourney::dispose()
{
    // The attempt is shared, so others holding it see it disposed. The journey is not marked
    // closed here, and abandon() has to come earlier for an unanswered question to be reported.
    if (m_attempt)
        m_attempt->dispose();
}
