/*
 * Carries an account deletion across a trip to the browser. start() stores a fresh request id and
 * opens the page with it; finish() later sends the same id to the completion callback and turns
 * the answer or failure into an outcome. A refusal that leaves the player's fate open is settled
 * by asking whether the player is gone. The stored id, start time and player are the state that
 * links these calls, and they are cleared on a final outcome or on expiry, so other outcomes can
 * be retried.
 */
#include "services/account/account_deletion_flow.h"

#include "services/backend/nakama_exceptions.h"
#include "services/backend/rpc_error.h"
#include "services/storage/preferences_store.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QPointer>
#include <QUrlQuery>

namespace {

// 30 * 60 * 1000 = 1,800,000 ms; an age of exactly this much still counts as pending.
constexpr qint64 kPendingForMs = 30 * 60 * 1000;

const QString kRequest = QString::fromLatin1(AccountDeletionFlow::kRequestKey);
const QString kStarted = QString::fromLatin1(AccountDeletionFlow::kStartedKey);
const QString kPlayer = QString::fromLatin1(AccountDeletionFlow::kPlayerKey);

} // namespace

QString accountDeletionMessage(AccountDeletionOutcome outcome)
{
    switch (outcome) {
    case AccountDeletionOutcome::deleted:
        return QStringLiteral("Your account is deleted, along with the game account Tamsel kept for it. Quiz progress on "
                              "this device stays until you remove the app.");
    case AccountDeletionOutcome::notFinished:
        return QStringLiteral("The account page hasn't finished a deletion for this request. Nothing was deleted. "
                              "Finish it there, or start again.");
    case AccountDeletionOutcome::otherAccount:
        return QStringLiteral("This deletion was for a different account than the one signed in here. Nothing was "
                              "deleted on this device.");
    case AccountDeletionOutcome::stillOnServer:
        return QStringLiteral("Tamsel couldn't finish the deletion here, and your game account is still on our server. "
                              "Try again in a moment.");
    case AccountDeletionOutcome::unavailable:
        return QStringLiteral("We couldn't reach the server to finish the deletion. Try again in a moment.");
    case AccountDeletionOutcome::noneStarted:
        return QStringLiteral("No account deletion is in progress on this device.");
    }
    // Reached only by a value outside the enumerators. With no default label, the compiler can
    // warn when a new outcome has no text.
    return {};
}

bool accountDeletionSupported(const Json &buildInfo)
{
    if (!buildInfo.is_object())
        return false;
    const auto capabilities = buildInfo.find("capabilities");
    if (capabilities == buildInfo.end() || !capabilities->is_object())
        return false;
    const auto deletion = capabilities->find("account_deletion");
    // The type test comes before the read, so the string "true" or the number 1 counts as
    // unsupported instead of throwing.
    return deletion != capabilities->end() && deletion->is_boolean() && deletion->get<bool>();
}

AccountDeletionFlow::AccountDeletionFlow(AccountDeletionCallbacks callbacks, QString origin,
                                         std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<Clock> clock,
                                         std::shared_ptr<RandomSource> random, QObject *parent)
    : QObject(parent), m_callbacks(std::move(callbacks)), m_origin(std::move(origin)),
      m_preferences(requireService(std::move(preferences), "PreferencesStore")),
      m_clock(requireService(std::move(clock), "Clock")), m_random(requireService(std::move(random), "RandomSource"))
{
}

bool AccountDeletionFlow::available() const
{
    // The comparison is case-sensitive, and an empty origin fails it too, which turns the flow
    // off.
    return m_origin.startsWith(QLatin1String("https://"));
}

QUrl AccountDeletionFlow::pageFor(const QString &requestId) const
{
    QUrl url(m_origin);
    // Replaces any path the origin carries, so the result keeps just its scheme and host part.
    url.setPath(QStringLiteral("/account/delete"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app"), QStringLiteral("tamsel"));
    query.addQueryItem(QStringLiteral("request"), requestId);
    url.setQuery(query);
    return url;
}

QCoro::Task<bool> AccountDeletionFlow::start()
{
    QPointer<AccountDeletionFlow> self(this);
    if (!available())
        co_return false;
    // 32 bytes give 44 Base64 characters with one "=" at the end; without it the id has 43. The
    // URL alphabet lets the id stand in the query without escaping.
    const QString id = QString::fromLatin1(
        m_random->bytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // Stored before the first await, so the request is already on record when the user comes back.
    // A new start overwrites an earlier request and restarts its 30 minutes.
    m_preferences->setString(kRequest, id);
    m_preferences->setInt(kStarted, m_clock->nowUtc().toMSecsSinceEpoch());

    std::optional<QString> userId;
    try {
        userId = co_await m_callbacks.localUserId();
    } catch (...) {
        // The player id is optional here: failing to read it does not stop the deletion, but a
        // later refusal can then not be settled.
        userId.reset();
    }
    if (!self)
        co_return false;
    // The else branch matters as well: a player left from an earlier request would make
    // _settleAfterRefusal() ask about the wrong one.
    if (userId && !userId->isEmpty())
        m_preferences->setString(kPlayer, *userId);
    else
        m_preferences->remove(kPlayer);
    // Temporaries with destructors are kept out of co_await expressions (g++ 12).
    QCoro::Task<bool> opening = m_callbacks.openPage(pageFor(id));
    co_return co_await std::move(opening);
}

std::optional<QString> AccountDeletionFlow::pendingRequest()
{
    const auto id = m_preferences->getString(kRequest);
    const auto started = m_preferences->getInt(kStarted);
    if (!id || !started)
        return std::nullopt;
    // A negative age means the clock was set back, and such a request is dropped like an expired
    // one. Started at 1,000,000, a request is pending up to 2,800,000 and forgotten at 2,800,001.
    const qint64 age = m_clock->nowUtc().toMSecsSinceEpoch() - *started;
    if (age >= 0 && age <= kPendingForMs)
        return id;
    _forget();
    return std::nullopt;
}

void AccountDeletionFlow::_forget()
{
    m_preferences->remove(kRequest);
    m_preferences->remove(kStarted);
    m_preferences->remove(kPlayer);
}

QCoro::Task<std::optional<AccountDeletionOutcome>> AccountDeletionFlow::finishIfPending()
{
    // An empty result tells the caller there was nothing to do, unlike noneStarted. finish() reads
    // the request again, so one that expires between the two reads still yields noneStarted.
    if (!pendingRequest())
        co_return std::nullopt;
    co_return co_await finish();
}

QCoro::Task<AccountDeletionOutcome> AccountDeletionFlow::finish()
{
    QPointer<AccountDeletionFlow> self(this);
    const auto id = pendingRequest();
    if (!id)
        co_return AccountDeletionOutcome::noneStarted;

    Json payload = Json::object();
    payload["request"] = json_util::toStd(*id);
    std::optional<Json> answer;
    // Kept for after the handler, because C++ does not allow co_await inside a catch block and the
    // refusal path has to await.
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> completing = m_callbacks.completeDeletion(std::move(payload));
        answer = co_await std::move(completing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The flow may be destroyed during the await; from here on members are used, so this test must
    // stay ahead of them.
    if (!self)
        co_return AccountDeletionOutcome::unavailable;

    if (answer) {
        // Done only when the server says the player is gone; anything else
        // keeps the request so the user can try again.
        const auto deleted = answer->find("deleted");
        if (deleted != answer->end() && deleted->is_boolean() && deleted->get<bool>()) {
            _forget();
            co_return AccountDeletionOutcome::deleted;
        }
        co_return AccountDeletionOutcome::unavailable;
    }

    bool expired = false;
    try {
        // Rethrown just to learn its type. An expired session skips the decoding below and goes
        // straight to the question of whether the player still exists.
        std::rethrow_exception(failure);
    } catch (const NakamaSessionExpiredException &) {
        expired = true;
    } catch (...) {
    }
    if (!expired) {
        const RpcFailure decoded = decodeRpcFailure(RpcFamily::identity, failure);
        // No code means no answer from the server, so nothing is known and the request is kept.
        if (!decoded.code) {
            qCDebug(lcAccount) << "deletion completion failed without a server answer";
            co_return AccountDeletionOutcome::unavailable;
        }
        const QString cause = decoded.cause.value_or(QString());
        // The request stays stored, so the user can complete the page and call finish() again with
        // the same id.
        if (cause == QLatin1String("identity_rejected"))
            co_return AccountDeletionOutcome::notFinished;
        if (cause == QLatin1String("identity_conflict")) {
            // A final answer: the id belongs to another account, so it is cleared and not offered
            // again.
            _forget();
            co_return AccountDeletionOutcome::otherAccount;
        }
        // "forbidden" does not say the player is gone: ask the server, as
        // after any refusal.
        if (cause != QLatin1String("unauthenticated") && cause != QLatin1String("forbidden"))
            co_return AccountDeletionOutcome::unavailable;
    }
    // Gets here with an expired session or with the causes "unauthenticated" and "forbidden".
    co_return co_await _settleAfterRefusal();
}

QCoro::Task<AccountDeletionOutcome> AccountDeletionFlow::_settleAfterRefusal()
{
    QPointer<AccountDeletionFlow> self(this);
    // Without a stored player nobody is asked, `gone` stays empty and the outcome is unavailable.
    const auto player = m_preferences->getString(kPlayer);
    std::optional<bool> gone;
    if (player) {
        try {
            QCoro::Task<std::optional<bool>> asking = m_callbacks.playerGone(*player);
            gone = co_await std::move(asking);
        } catch (...) {
            gone.reset();
        }
        if (!self)
            co_return AccountDeletionOutcome::unavailable;
    }
    // Comparing an optional with false holds only when it contains false. An empty one matches
    // neither this test nor the next and falls through to unavailable; writing `!gone` would
    // confuse the two.
    if (gone == false)
        co_return AccountDeletionOutcome::stillOnServer;
    // Only the server saying the player is gone completes it; not knowing
    // keeps the request for another try.
    if (gone == true) {
        _forget();
        co_return AccountDeletionOutcome::deleted;
    }
    co_return AccountDeletionOutcome::unavailable;
}
