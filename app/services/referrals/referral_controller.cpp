/*
 * Runs referral requests for the signed-in account and keeps its snapshot, quiz attempt and
 * answers in step with the replies. A change gets its fields and an idempotency key in
 * `_mutation`, goes through `_run`, and once confirmed is followed by a state read. Until a reply
 * settles it the change stays pending, so `retry` can resend the identical request. Quiz
 * submission carries no such key and enters `_run` directly. A generation number and an account
 * stamp, taken when a run starts, make late replies for an earlier account drop out. Property
 * signals come from `_notify`, which has to follow a change of state.
 */
#include "services/referrals/referral_controller.h"

#include "config/build_config.h"
#include "services/referrals/referral_protocol.h"
#include "utils/clock.h"
#include "utils/compact_json.h"
#include "utils/deadline.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "utils/random_source.h"
#include "utils/service_locator.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

// The promise about Retry rests on `_run` leaving the pending request in place when the exchange
// of a change throws.
const QString kChangeFailed = QStringLiteral("Referrals could not be reached or verified. Retry keeps the same request.");
const QString kReadFailed = QStringLiteral("Referral status could not be reached or verified. Try again.");

std::string actionOf(const OrderedJson &request)
{
    const auto it = request.find("action");
    return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON boolean counts: a missing key, 1 or the string "true" all give false.
bool isTrue(const Json &answer, std::string_view key)
{
    const auto it = answer.find(key);
    return it != answer.end() && it->is_boolean() && it->get<bool>();
}

// An empty optional lets callers tell a missing text from an empty one; a refusal without a cause
// is treated as malformed.
std::optional<QString> textOf(const Json &answer, std::string_view key)
{
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_string())
        return std::nullopt;
    return json_util::toQString(it->get_ref<const std::string &>());
}

QString describeFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

// The null is static so that the returned reference stays valid. Otherwise the reference points
// into `answer` and lives no longer than it does.
const Json &memberOrNull(const Json &answer, std::string_view key)
{
    static const Json null;
    const auto it = answer.find(key);
    return it == answer.end() ? null : *it;
}

} // namespace

ReferralController::ReferralController(bool ownsTransport, std::shared_ptr<ReferralTransport> transport,
                                       Options options, QObject *parent)
    : QObject(parent),
      _transport(requireService(std::move(transport), "ReferralTransport")),
      _ownsTransport(ownsTransport),
      m_options(std::move(options))
{
    requireService(m_options.clock, "Clock");
    requireService(m_options.random, "RandomSource");
    _identity = _transport->identity();
    // Seeded with the present values, so the first `_notify` does not report a sign-in state that
    // was there from the start.
    m_notified.signedIn = signedIn();
    m_notified.canSignIn = canSignIn();
    connect(_transport.get(), &ReferralTransport::changed, this, &ReferralController::_accountChanged);
}

ReferralController::~ReferralController()
{
    dispose();
}

void ReferralController::_notify()
{
    if (_disposed)
        return;
    // The new values are stored before the first signal goes out, so a slot that leads back into
    // this method compares against them and not against the old ones.
    const Notified before = std::exchange(
        m_notified, Notified{m_busy, m_available, signedIn(), canSignIn(), m_error, awaitingConfirmation(), canSubmit(),
                             m_snapshot, m_attempt, m_answers, m_correctCount});
    const Notified &now = m_notified;
    if (before.busy != now.busy)
        emit busyChanged();
    if (before.available != now.available)
        emit availableChanged();
    if (before.signedIn != now.signedIn)
        emit signedInChanged();
    if (before.canSignIn != now.canSignIn)
        emit canSignInChanged();
    if (before.error != now.error)
        emit errorChanged();
    if (before.awaitingConfirmation != now.awaitingConfirmation)
        emit awaitingConfirmationChanged();
    if (before.canSubmit != now.canSubmit)
        emit canSubmitChanged();
    if (before.snapshot != now.snapshot)
        emit snapshotChanged();
    if (before.attempt != now.attempt || before.answers != now.answers || before.correctCount != now.correctCount)
        emit quizChanged();
}

// ---------------------------------------------------------------- operations

QCoro::Task<> ReferralController::initialize()
{
    // The controller can be destroyed while the coroutine is suspended. The guarded pointer
    // reveals that, and the copied shared pointer keeps the transport alive until the call ends.
    QPointer<ReferralController> self(this);
    std::shared_ptr<ReferralTransport> transport = _transport;
    try {
        QCoro::Task<> preparing = transport->initialize();
        co_await std::move(preparing);
    } catch (...) {
        // The load that follows decides what the user sees.
        qCDebug(lcReferrals) << "referrals: account preparation failed";
    }
    if (!self || self->_disposed)
        co_return;
    QCoro::Task<> loading = self->refresh();
    co_await std::move(loading);
}

QCoro::Task<> ReferralController::refresh()
{
    // Returns without an error when busy or signed out, so callers may ask for a load that is
    // already under way.
    if (m_busy || !_transport->isSignedIn() || _disposed)
        co_return;
    OrderedJson request = OrderedJson::object();
    request["action"] = "state";
    QCoro::Task<> run = _run(std::move(request), false);
    co_await std::move(run);
}

QCoro::Task<> ReferralController::retry()
{
    if (!m_pendingMutation) {
        QCoro::Task<> loading = refresh();
        co_await std::move(loading);
        co_return;
    }
    // The copy keeps the original idempotency key, so it passes the comparison in `_run` and goes
    // out as the same request, not as a second change.
    OrderedJson request = *m_pendingMutation;
    QCoro::Task<> run = _run(std::move(request), true);
    co_await std::move(run);
}

QCoro::Task<> ReferralController::invite(ReferralSlot slot)
{
    OrderedJson fields = OrderedJson::object();
    fields["slot"] = slot.slot();
    fields["expected_generation"] = slot.generation();
    QCoro::Task<> run = _mutation("invite", std::move(fields));
    co_await std::move(run);
}

QCoro::Task<> ReferralController::revoke(ReferralSlot slot)
{
    OrderedJson fields = OrderedJson::object();
    fields["slot"] = slot.slot();
    fields["expected_generation"] = slot.generation();
    QCoro::Task<> run = _mutation("revoke", std::move(fields));
    co_await std::move(run);
}

QCoro::Task<> ReferralController::consent(bool activityOptIn)
{
    OrderedJson fields = OrderedJson::object();
    fields["activity_opt_in"] = activityOptIn;
    QCoro::Task<> run = _mutation("consent", std::move(fields));
    co_await std::move(run);
}

QCoro::Task<> ReferralController::accept(QString code)
{
    // A malformed code stops here: nothing is sent, and a change that is still pending stays as it
    // was.
    if (!referralReference(code)) {
        m_error = QStringLiteral("Enter the 64-character invitation code.");
        _notify();
        co_return;
    }
    OrderedJson fields = OrderedJson::object();
    fields["invitation_id"] = json_util::toStd(code);
    QCoro::Task<> run = _mutation("accept", std::move(fields));
    co_await std::move(run);
}

QCoro::Task<> ReferralController::startQuiz()
{
    QCoro::Task<> run = _mutation("quiz_start", OrderedJson::object());
    co_await std::move(run);
}

void ReferralController::answer(int questionIndex, int optionIndex)
{
    // Answers are frozen while a submission runs or awaits a retry, since the pending request
    // already holds the chosen options.
    if (m_busy || m_pendingMutation || !m_attempt || attemptExpired() || questionIndex < 0 || questionIndex > 4
        || optionIndex < 0)
        return;
    const QList<ReferralQuestion> &questions = m_attempt->questions();
    if (questionIndex >= questions.size() || optionIndex >= questions.at(questionIndex).options().size())
        return;
    QMap<int, int> chosen = m_answers;
    // Choosing again for a question replaces its entry, so the map's size counts distinct
    // questions. With indexes limited to 0 to 4, a size of 5 means that all are answered, which
    // `canSubmit` relies on.
    chosen.insert(questionIndex, optionIndex);
    m_answers = std::move(chosen);
    _notify();
}

QCoro::Task<> ReferralController::submitQuiz()
{
    if (!canSubmit())
        co_return;
    // Choices go out in question order, whatever order they were made in: answers {0:2, 1:0, 2:1,
    // 3:3, 4:0} become [2,0,1,3,0].
    OrderedJson choices = OrderedJson::array();
    for (int index = 0; index < 5; ++index)
        choices.push_back(m_answers.value(index));
    OrderedJson request = OrderedJson::object();
    request["action"] = "quiz_submit";
    request["attempt_id"] = json_util::toStd(m_attempt->attemptId());
    request["choices"] = std::move(choices);
    QCoro::Task<> run = _run(std::move(request), true);
    co_await std::move(run);
}

QCoro::Task<> ReferralController::signIn()
{
    // A later call raises the number, so an earlier one that finishes afterwards leaves the error
    // and the loading to it.
    const qint64 mine = ++_signInGeneration;
    QPointer<ReferralController> self(this);
    std::shared_ptr<ReferralTransport> transport = _transport;
    bool signedInAtEnd = false;
    QCoro::Task<bool> signing = transport->beginForumSignIn();
    // Taken right after the start: the attempt this call started or joined.
    const qint64 attempt = transport->forumSignInIdentity();
    try {
        signedInAtEnd = co_await std::move(signing);
    } catch (...) {
        signedInAtEnd = false;
    }
    if (!self || self->_disposed || self->_signInGeneration != mine || transport->forumSignInIdentity() != attempt)
        co_return;
    if (!signedInAtEnd)
        self->m_error = QStringLiteral("Sign-in did not complete. Your invitation code was kept.");
    self->_notify();
    if (self->signedIn()) {
        QCoro::Task<> loading = self->refresh();
        co_await std::move(loading);
    }
}

void ReferralController::dispose()
{
    if (_disposed)
        return;
    // The flag makes a second call harmless, and raising the generation retires a run in progress:
    // its reply then fails `_check` and is not applied.
    _disposed = true;
    ++_generation;
    disconnect(_transport.get(), nullptr, this, nullptr);
    if (_ownsTransport)
        _transport->dispose();
}

bool ReferralController::attemptExpired() const
{
    // The expiry instant itself already counts as expired. Without an attempt this is false, so
    // callers test for the attempt separately.
    return m_attempt && m_options.clock->nowUtc() >= m_attempt->expiresAt();
}

bool ReferralController::canSubmit() const
{
    return m_attempt && !m_busy && !attemptExpired() && !m_pendingMutation && m_answers.size() == 5;
}

// ---------------------------------------------------------------- account changes

void ReferralController::_accountChanged()
{
    const AccountStamp now = _transport->identity();
    if (now == _identity)
        return;
    _identity = now;
    // Retires the run in progress. If it started at generation 4 and this makes it 5, its reply
    // throws in `_check`, and its end touches neither the error nor the busy flag, which now
    // belong to the new account.
    ++_generation;
    m_snapshot.reset();
    m_attempt.reset();
    m_correctCount.reset();
    m_pendingMutation.reset();
    m_error.reset();
    m_answers = {};
    m_busy = false;
    m_available = true;
    _notify();
    // Checked after `_notify`, because a listener may have disposed the controller. This load can
    // coincide with the one from `signIn` or `initialize`; whichever comes second returns while
    // the first is busy.
    if (signedIn() && !_disposed) {
        // Never inside the notification: the load runs as a task of its own.
        QPointer<ReferralController> self(this);
        QTimer::singleShot(0, this, [self] {
            startGuarded("referral refresh after an account change", [self]() -> QCoro::Task<> {
                if (self) {
                    QCoro::Task<> loading = self->refresh();
                    co_await std::move(loading);
                }
            });
        });
    }
}

// ---------------------------------------------------------------- runs

QCoro::Task<> ReferralController::_mutation(const char *action, OrderedJson fields)
{
    OrderedJson request = OrderedJson::object();
    request["action"] = action;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        request[it.key()] = it.value();
    // A fresh key for each call makes even a repeated action differ from a pending one, so `_run`
    // ignores it until the pending change is settled by `retry`.
    request["idempotency_key"] = json_util::toStd(referralIdempotencyKey(*m_options.random));
    QCoro::Task<> run = _run(std::move(request), true);
    co_await std::move(run);
}

bool ReferralController::_current(qint64 generation, const AccountStamp &stamp) const
{
    // The stamp catches an account change whose signal has not been handled yet; the generation
    // catches a handled one even if the stamp should match again.
    return !_disposed && _generation == generation && _transport->identity() == stamp;
}

void ReferralController::_check(qint64 generation, const AccountStamp &stamp) const
{
    if (!_current(generation, stamp) || !_transport->isSignedIn())
        throw ReferralStateError(QStringLiteral("Retired referral account."));
}

QCoro::Task<Json> ReferralController::_exchange(OrderedJson request, qint64 generation, AccountStamp stamp)
{
    QPointer<ReferralController> self(this);
    std::shared_ptr<ReferralTransport> transport = _transport;
    QCoro::Task<Json> sent = transport->referralRequest(std::move(request));
    QCoro::Task<Json> limited = withDeadline(std::move(sent), m_options.requestLimit);
    Json answer = co_await std::move(limited);
    // Tested before any member is used. Since this throws for a destroyed or retired controller,
    // code in `_run` after a successful exchange can use members directly.
    if (!self)
        throw ReferralStateError(QStringLiteral("Retired referral account."));
    // Comes before the envelope check, so a reply for an earlier account is dropped whatever it
    // contains.
    self->_check(generation, stamp);
    checkReferralEnvelope(answer);
    co_return answer;
}

QCoro::Task<> ReferralController::_run(OrderedJson request, bool change)
{
    if (m_busy || !_transport->isSignedIn() || _disposed)
        co_return;
    // While a change awaits confirmation only that same request may be sent.
    if (change && m_pendingMutation && compactJson(request) != compactJson(*m_pendingMutation))
        co_return;
    // Both are taken before the first suspension and identify this run until its end, including
    // the state read that follows a change.
    const qint64 generation = _generation;
    const AccountStamp stamp = _transport->identity();
    m_busy = true;
    m_error.reset();
    // Recorded before sending, so a timeout or a lost reply leaves the request available to
    // `retry`.
    if (change)
        m_pendingMutation = request;
    _notify();

    QPointer<ReferralController> self(this);
    const std::string action = actionOf(request);
    try {
        QCoro::Task<Json> first = _exchange(request, generation, stamp);
        const Json answer = co_await std::move(first);
        m_available = isTrue(answer, "available");
        if (isTrue(answer, "ok")) {
            if (action == "state") {
                _applyState(memberOrNull(answer, "state"));
            } else if (action == "quiz_start") {
                _applyQuizStart(answer);
            } else if (action == "quiz_submit") {
                // The confirmation is checked before the count is read and the attempt dropped; if
                // it throws, the attempt, its answers and the pending request remain for a retry.
                checkReferralConfirmation(request, answer);
                m_correctCount = int(answer["correct_count"].get<qint64>());
                _dropAttempt();
            } else {
                checkReferralConfirmation(request, answer);
            }
            if (change) {
                // The change is confirmed, so it is cleared before the state read. If that read
                // fails, `retry` only loads the state and does not send the change again.
                m_pendingMutation.reset();
                OrderedJson follow = OrderedJson::object();
                follow["action"] = "state";
                QCoro::Task<Json> second = _exchange(std::move(follow), generation, stamp);
                const Json state = co_await std::move(second);
                if (isTrue(state, "ok"))
                    _applyState(memberOrNull(state, "state"));
                else
                    m_error = referralFailure(textOf(state, "cause").value_or(QStringLiteral("unavailable")));
            }
        } else {
            const std::optional<QString> cause = textOf(answer, "cause");
            if (!cause)
                throw JsonFormatError(std::string("Invalid referral refusal."));
            // A refusal with a cause settles the change, so the next try is a new request. One
            // without a cause throws above and keeps the change pending.
            m_error = referralFailure(*cause);
            if (change)
                m_pendingMutation.reset();
            // These causes end the attempt, and its answers go with it. After any other refusal
            // the player keeps both, unless referrals are unavailable altogether.
            if (*cause == QLatin1String("attempt_expired") || *cause == QLatin1String("attempt_unavailable")
                || *cause == QLatin1String("active_claim_required") || *cause == QLatin1String("answer_conflict"))
                _dropAttempt();
            if (!m_available) {
                m_snapshot.reset();
                _dropAttempt();
                m_correctCount.reset();
            }
        }
    } catch (...) {
        // A retired run fails silently, as its error would otherwise appear under the new account.
        if (self && self->_current(generation, stamp)) {
            qCDebug(lcReferrals).noquote() << "referrals:" << QString::fromStdString(action)
                                           << "failed:" << describeFailure(std::current_exception());
            self->m_error = change ? kChangeFailed : kReadFailed;
        }
    }
    // A retired run must not clear the flag, since a run for the new account may have set it.
    if (self && self->_current(generation, stamp)) {
        self->m_busy = false;
        self->_notify();
    }
}

void ReferralController::_applyQuizStart(const Json &answer)
{
    ReferralAttempt issued = ReferralAttempt::parse(answer);
    // The same attempt may be issued again, and then the answers given so far are kept, but only
    // if expiry and questions are unchanged. A different id starts with no answers.
    if (m_attempt && m_attempt->attemptId() == issued.attemptId()) {
        if (m_attempt->expiresAt() != issued.expiresAt() || m_attempt->questionsText() != issued.questionsText())
            throw JsonFormatError(std::string("Issued attempt changed."));
    } else {
        m_answers = {};
    }
    m_attempt = std::move(issued);
    m_correctCount.reset();
}

void ReferralController::_applyState(const Json &value)
{
    // Parsed before any member changes, so a malformed state leaves the previous snapshot and
    // attempt intact.
    ReferralSnapshot read = ReferralSnapshot::parse(value);
    const bool quizOpen = read.receivedMilestone() == QStringLiteral("joined") && !read.quizCompleted();
    m_snapshot = std::move(read);
    if (!quizOpen)
        _dropAttempt();
}

void ReferralController::_dropAttempt()
{
    // The correct count is left alone on purpose: the state read after a submission also comes
    // through here, and the result has to outlast it.
    m_attempt.reset();
    m_answers = {};
}

// ---------------------------------------------------------------- sharing

QString referralShareText(const QString &code)
{
    if (!referralReference(code))
        throw ReferralArgumentError(QStringLiteral("Invalid invitation code."));
    QUrl link(QString::fromUtf8(BuildConfig::webAppAddress));
    // The code travels in the fragment, which a browser does not include in its HTTP request, so
    // the page itself has to read it.
    link.setFragment(QStringLiteral("/you/referrals?code=") + code);
    return QStringLiteral("Join me in Tamsel. Browser invitation: ") + link.toString(QUrl::FullyEncoded)
        + QStringLiteral("\nOr enter this invitation code in You > Referrals after signing in: ") + code;
}
