// The staged sign-in of AccountService: browser, guest claim, ticket, and the
// account session, which is stored only after the before-save step.

#include "services/account/account_service.h"

#include "services/account/account_exact_keys.h"
#include "services/account/account_exceptions.h"
#include "services/backend/nakama_exceptions.h"
#include "services/backend/nakama_service.h"
#include "utils/deadline.h"
#include "utils/log.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// The type test comes first, so a number or null gives false and never reaches the conversion to
// text. Uppercase hex digits fail as well.
bool isLowerHex64(const Json &value)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return value.is_string() && pattern.match(json_util::toQString(value.get<std::string>())).hasMatch();
}

bool isContractOne(const Json &value)
{
    return json_util::isInteger(value) && value.get<std::int64_t>() == 1;
}

// Counts claimGuest calls in _beforeSave, not extra retries: failures one and two loop again, the
// third is rethrown.
constexpr int kClaimTries = 3;
// Upper bound for a claim's expiry, counted from the local clock. At 12:00:00 an expiry of
// 12:11:00 is still accepted and 12:11:01 is refused.
constexpr qint64 kClaimWindowSeconds = 660;

} // namespace

// _signIn passes the stage an attempt had reached when it failed, so a new stage needs its own
// text here. A value outside the listed cases yields an empty string.
QString accountSignInStageText(AccountSignInStage stage)
{
    switch (stage) {
    case AccountSignInStage::account:
        return QStringLiteral("Your game account could not be reached. Check your connection and try again.");
    case AccountSignInStage::authorization:
        return QStringLiteral("Secure sign-in could not complete. Please try again.");
    case AccountSignInStage::guestPreparation:
        return QStringLiteral("Your guest account could not be prepared for sign-in. Please try again.");
    case AccountSignInStage::ticket:
        return QStringLiteral("Your sign-in could not connect to Tamsel. Please try again.");
    case AccountSignInStage::session:
        return QStringLiteral(
            "Tamsel could not finish signing in. Your previous account remains on this device. Please try again.");
    case AccountSignInStage::guestTransfer:
        return QStringLiteral(
            "Your guest account could not be linked. Your previous account remains on this device. Please try again.");
    }
    return {};
}

// Throws unless the answer has exactly the four expected keys with valid values. The key set is
// tested first because the const Json is then indexed by name, which must not happen for a missing
// key.
PreparedGuestClaim parsePreparedGuestClaim(const Json &answer, const QDateTime &nowUtc)
{
    if (!_hasExactKeys(answer, {"contract_version", "app_id", "claim_token", "expires_at"})
        || !isContractOne(answer["contract_version"]) || answer["app_id"] != "tamsel"
        || !isLowerHex64(answer["claim_token"]) || !answer["expires_at"].is_string())
        throw NakamaProtocolException(QStringLiteral("Nakama returned an invalid guest claim."));
    // Text that is not an ISO date becomes an invalid QDateTime, which the isValid test below
    // catches. Converting both times to UTC lets an expiry written with an offset be compared
    // correctly.
    const QDateTime expiresAt =
        QDateTime::fromString(json_util::toQString(answer["expires_at"].get<std::string>()), Qt::ISODateWithMs)
            .toUTC();
    const QDateTime now = nowUtc.toUTC();
    if (!expiresAt.isValid() || expiresAt <= now || expiresAt > now.addSecs(kClaimWindowSeconds))
        throw NakamaProtocolException(QStringLiteral("Nakama returned an invalid guest claim expiry."));
    return {json_util::toQString(answer["claim_token"].get<std::string>())};
}

// Reports false and leaves the throwing to _beforeSave. "duplicate" may be true or false, so a
// repeated claim that the server recognises still counts as success, while "merged" has to be
// true.
bool validGuestClaimResult(const Json &answer)
{
    return _hasExactKeys(answer, {"contract_version", "app_id", "ok", "merged", "duplicate", "merge_contract",
                                  "merge_result_hash"})
           && isContractOne(answer["contract_version"]) && answer["app_id"] == "tamsel" && answer["ok"] == true
           && answer["merged"] == true && answer["duplicate"].is_boolean()
           && answer["merge_contract"] == "local_install_state_preserved_v1"
           && isLowerHex64(answer["merge_result_hash"]);
}

// 32 random bytes become 43 characters: ten groups of three give 40, the last two bytes give 3,
// and the single padding sign is omitted. The URL alphabet avoids '+' and '/'.
QString AccountService::_randomIdempotencyKey()
{
    QByteArray bytes(32, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(m_options.random->nextInt(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// What one attempt carries from stage to stage.
struct AccountService::Attempt {
    // The m_generation value this attempt owns. It is replaced once, when the session stage
    // begins.
    qint64 generation = 0;
    // Must be set before the call it describes, since _signIn reads it after a failure to choose
    // the error text and the log entry.
    AccountSignInStage stage = AccountSignInStage::account;
    // Filled only when the device held a guest account; while empty, _beforeSave skips the
    // transfer.
    std::optional<PreparedGuestClaim> claim;
};

// Called after awaits, because the service may have been disposed or m_generation raised while the
// coroutine was suspended. A mismatch ends the attempt as a cancellation, which shows no error
// text.
void AccountService::_requireAttempt(const Attempt &attempt) const
{
    if (m_disposed || m_generation != attempt.generation)
        throw AccountSignInCancelledException();
}

QCoro::Task<> AccountService::signIn()
{
    if (m_disposed || _pendingSignOut.isRunning())
        throw AccountSignInCancelledException();
    // Temporaries with destructors are kept out of co_await expressions (g++ 12).
    QCoro::Task<> running = _pendingSignIn.run([this] { return _signIn(); });
    co_await std::move(running);
}

// Runs the stages and turns their ending into visible state: busy flag, error text and
// notifications. The failure is kept in an exception_ptr so that this state is settled before the
// caller sees the exception.
QCoro::Task<> AccountService::_signIn()
{
    QPointer<AccountService> self(this);
    auto attempt = std::make_shared<Attempt>();
    ++m_signInAttempt;
    // Raising the counter makes an older attempt fail its next _requireAttempt.
    attempt->generation = ++m_generation;
    m_busy = true;
    m_error.reset();
    notifyListeners();

    std::exception_ptr failure;
    try {
        QCoro::Task<> stages = _runSignIn(attempt);
        co_await std::move(stages);
    } catch (...) {
        failure = std::current_exception();
    }
    // The service may have been deleted during the await, so no member can be touched before this
    // test.
    if (!self)
        throw AccountSignInCancelledException();
    // The comparison uses the shared attempt, because _runSignIn raises both numbers midway; a
    // copy of the first value would look outdated after that.
    const bool current = !m_disposed && m_generation == attempt->generation;
    bool cancelled = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const AccountSignInCancelledException &) {
            cancelled = true;
        } catch (...) {
        }
        if (!cancelled && current)
            m_error = accountSignInStageText(attempt->stage);
    }
    // An overtaken attempt leaves the busy flag alone, since clearing it could hide work that
    // began after it.
    if (current) {
        m_busy = false;
        notifyListeners();
    }
    if (failure) {
        // A real error from an overtaken attempt reaches the caller as a cancellation, matching
        // the error text that was not set.
        if (!cancelled && !current)
            throw AccountSignInCancelledException();
        // Indexed by the numeric value of the stage, so entries must follow the order of
        // AccountSignInStage and cover all its values.
        static const char *const stageNames[] = {"account", "authorization", "guest preparation",
                                                 "ticket", "session", "guest transfer"};
        qCDebug(lcAccount) << "sign-in ended in the" << stageNames[int(attempt->stage)] << "stage"
                           << (cancelled ? "(cancelled)" : "");
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> AccountService::_runSignIn(std::shared_ptr<Attempt> attempt)
{
    QPointer<AccountService> self(this);
    auto check = [self, attempt] {
        if (!self)
            throw AccountSignInCancelledException();
        self->_requireAttempt(*attempt);
    };

    // Stays empty when the stored session has expired, which also skips the guest claim. Other
    // exceptions from refresh pass through and end the attempt in the account stage.
    std::optional<PlatformAccountSnapshot> snapshot;
    try {
        snapshot = co_await refresh();
    } catch (const NakamaSessionExpiredException &) {
        // A stored account session that can no longer be refreshed does not
        // stop a new sign-in; there is no guest to carry over then.
    }
    check();

    attempt->stage = AccountSignInStage::authorization;
    auto authorizationClient = _authorizationClient;
    const std::optional<QString> accessToken = co_await authorizationClient->authorize();
    check();
    // No token counts as the user backing out, so it becomes a cancellation and not an
    // authorization error.
    if (!accessToken)
        throw AccountSignInCancelledException();

    std::optional<Json> prepared;
    // Only a guest has something to carry over. The claim is fetched ahead of
    // authenticateWithTicket because the before-save step spends it.
    if (snapshot && snapshot->kind == PlatformAccountKind::guest) {
        attempt->stage = AccountSignInStage::guestPreparation;
        const std::function<void()> noAbort;
        QCoro::Task<Json> limited =
            withDeadline<Json>(_sessionService->prepareGuestClaim(), m_options.rpcLimit, noAbort);
        prepared = co_await std::move(limited);
    }
    check();
    if (prepared)
        attempt->claim = parsePreparedGuestClaim(*prepared, m_options.clock->nowUtc());

    attempt->stage = AccountSignInStage::ticket;
    QCoro::Task<QString> exchange = _ticketClient->exchange(*accessToken);
    const QString ticket = co_await std::move(exchange);
    check();

    attempt->stage = AccountSignInStage::session;
    // Work that noted the earlier generation is outdated from here on. The attempt takes the new
    // number in the same step; otherwise its own next check would cancel it.
    attempt->generation = ++m_generation;
    _pendingLoad.forget();
    NakamaService::BeforeSave beforeSave = [self, attempt](BackendSession session) -> QCoro::Task<> {
        if (!self)
            throw AccountSignInCancelledException();
        QCoro::Task<> checking = self->_beforeSave(attempt, std::move(session));
        co_await std::move(checking);
    };
    // Answers false where check would throw. The self test must stay first, as the later terms
    // dereference it.
    std::function<bool()> isCurrent = [self, attempt] {
        return self && !self->m_disposed && self->m_generation == attempt->generation;
    };
    QCoro::Task<BackendSession> authenticating =
        _sessionService->authenticateWithTicket(ticket, std::move(beforeSave), std::move(isCurrent));
    co_await std::move(authenticating);
    check();

    // Set without another request, because _beforeSave throws for any kind other than recoverable.
    m_snapshot = {PlatformAccountKind::recoverable};
    m_error.reset();
    notifyListeners();
}

// Takes the session as an argument because _beforeSave asks about a session that is not stored
// yet.
QCoro::Task<PlatformAccountKind> AccountService::_accountKindOf(BackendSession session)
{
    const std::function<void()> noAbort;
    QCoro::Task<Json> limited = withDeadline<Json>(_sessionService->account(std::move(session)), m_options.rpcLimit, noAbort);
    const Json answer = co_await std::move(limited);
    co_return parsePlatformAccount(answer).kind;
}

// Decides whether the new session may be kept: returning accepts it, throwing refuses it. The
// account kind is read, a guest claim is transferred if there is one, and the kind is then read
// again.
QCoro::Task<> AccountService::_beforeSave(std::shared_ptr<Attempt> attempt, BackendSession session)
{
    QPointer<AccountService> self(this);
    auto check = [self, attempt] {
        if (!self)
            throw AccountSignInCancelledException();
        self->_requireAttempt(*attempt);
    };
    check();
    QCoro::Task<PlatformAccountKind> reading = _accountKindOf(session);
    const PlatformAccountKind kind = co_await std::move(reading);
    check();
    if (kind != PlatformAccountKind::recoverable)
        throw NakamaProtocolException(QStringLiteral("Sign-in did not create a recoverable account."));
    if (!attempt->claim)
        co_return;

    // Set only now, so a failure of the first kind check is still reported with the session text.
    attempt->stage = AccountSignInStage::guestTransfer;
    const QString key = _randomIdempotencyKey();
    const QString claimToken = attempt->claim->claimToken;
    std::optional<Json> answer;
    // The loop ends once an answer arrives. Each try gets its own rpcLimit and follows the last
    // one without a pause, so three tries can take three times that limit.
    for (int tryNumber = 1; !answer; ++tryNumber) {
        std::exception_ptr failure;
        try {
            const std::function<void()> noAbort;
            QCoro::Task<Json> limited = withDeadline<Json>(self->_sessionService->claimGuest(claimToken, key, session),
                                                           m_options.rpcLimit, noAbort);
            answer = co_await std::move(limited);
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs before the failure is looked at, so a disposed or overtaken service ends as
        // cancelled even if the last try failed too.
        check();
        // The same key on every try: the server merges one claim once.
        if (failure && tryNumber == kClaimTries)
            std::rethrow_exception(failure);
    }
    // Sits outside the loop: a malformed answer fails at once and is not retried.
    if (!validGuestClaimResult(*answer))
        throw NakamaProtocolException(QStringLiteral("Nakama returned an invalid guest claim result."));

    QCoro::Task<PlatformAccountKind> rereading = _accountKindOf(session);
    const PlatformAccountKind after = co_await std::move(rereading);
    check();
    if (after != PlatformAccountKind::recoverable)
        throw NakamaProtocolException(QStringLiteral("The account changed before sign-in completed."));
}
