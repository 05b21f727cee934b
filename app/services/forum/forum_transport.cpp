/*
 * Sends each signed-in forum request as one JSON POST and reduces the outcome to an answer object
 * or a ForumFailure code. forumRequest() makes sure of a session, records a stamp of the account
 * and hands everything to exchangeForum(). There the header and chunk callbacks recheck that stamp
 * and the size caps while the answer arrives, and leave their finding in a shared verdict. When
 * the account or session ports signal a new identity, the requests in flight are cancelled, and
 * disposal does the same. Every co_await is followed by fresh checks where state could have moved
 * meanwhile.
 */
#include "services/forum/forum_transport.h"

#include "config/app_platform_config.h"
#include "config/build_config.h"
#include "services/forum/forum_envelope.h"
#include "utils/compact_json.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QPointer>

namespace {

const QString kSessionChanged = QStringLiteral("session_changed");
const QString kUnavailable = QStringLiteral("forum_unavailable");

// What the header and chunk checks found, read once the client gives up.
struct ExchangeVerdict {
    // Filled before a callback returns false, which lets the catch around send() tell a refusal
    // made here from a network error.
    std::optional<QString> code;
    int status = 0;
    // Starts at the smaller cap; only a 200 head raises it.
    qint64 cap = forum_wire::kNativeRefusalCap;
};

// An empty result means the head is accepted. Validity is tested first so that an account change
// is reported as such and not as an unavailable forum. It also stores the cap that the chunk check
// uses afterwards.
QString codeOfHead(const HttpResponse &head, const QString &accountId, const std::function<bool()> &stillValid,
                   ExchangeVerdict &verdict)
{
    if (!stillValid())
        return kSessionChanged;
    if (!forum_wire::jsonContentType(forum_wire::header(head.headers, "content-type"))
        || !forum_wire::noStore(forum_wire::header(head.headers, "cache-control")))
        return kUnavailable;
    verdict.status = head.status;
    verdict.cap = head.status == 200 ? forum_wire::kNativeSuccessCap : forum_wire::kNativeRefusalCap;
    const auto declared = forum_wire::nativeDeclaredLength(forum_wire::header(head.headers, "content-length"));
    // An absent length counts as 0 and passes, so this test only rejects early; acceptChunk still
    // measures what really arrives.
    if (!declared || *declared > verdict.cap)
        return kUnavailable;
    // Only a success must name the account it was made for. A missing header is treated like a
    // different account, since the answer could not be tied to this user.
    if (head.status == 200) {
        const auto answeredFor = forum_wire::header(head.headers, "x-tovel-account-id");
        if (!answeredFor || QString::fromUtf8(*answeredFor) != accountId)
            return kSessionChanged;
    }
    return {};
}

} // namespace

ForumChannelOptions ForumChannelOptions::fromBuild()
{
    ForumChannelOptions options;
    options.endpoint = NativeForumTransport::endpoint();
    return options;
}

QCoro::Task<ForumJson> exchangeForum(ForumExchange exchange)
{
    // Thrown before anything is registered in inFlight, so this path has nothing to undo.
    if (!exchange.stillValid())
        throw ForumFailure(kSessionChanged);
    // Registered before the send, so cancelForumRequests() can reach this exchange from its start.
    const std::shared_ptr<HttpAbort> cancel = exchange.inFlight->add();
    // Shared by this coroutine and both callbacks, so it lives as long as any copy of a callback
    // does.
    auto verdict = std::make_shared<ExchangeVerdict>();
    std::optional<ForumJson> answer;
    std::exception_ptr failure;
    try {
        const std::string text = compactJson(exchange.request);
        // Measured in bytes of the serialized text, not in characters: 24,576 bytes are sent,
        // 24,577 are refused without any network traffic.
        if (qint64(text.size()) > forum_wire::kNativeRequestLimit)
            throw ForumFailure(QStringLiteral("invalid_forum_request"));
        if (!exchange.endpoint) {
            qCDebug(lcForum) << "forum: no platform service in this build";
            throw ForumFailure(kUnavailable);
        }

        HttpRequest request;
        request.method = "POST";
        request.url = *exchange.endpoint;
        request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
        request.headers.append(exchange.headers);
        request.body = QByteArray::fromStdString(text);
        request.timeout = exchange.timeout;
        // The status is not known yet, so the client gets the larger cap; the 4,096 bytes for
        // refusals are enforced by acceptChunk.
        request.maxResponseBytes = forum_wire::kNativeSuccessCap;
        request.allowCompression = true;
        const std::function<bool()> stillValid = exchange.stillValid;
        request.acceptChunk = [verdict, stillValid](const QByteArray &chunk, qint64 keptBefore) {
            if (!stillValid()) {
                verdict->code = kSessionChanged;
                return false;
            }
            // The incoming chunk is counted before it is kept. For a refusal with 4,000 bytes
            // held, a chunk of 96 fits exactly and one of 97 ends the exchange.
            if (keptBefore + chunk.size() > verdict->cap) {
                verdict->code = kUnavailable;
                return false;
            }
            return true;
        };
        auto acceptHead = [verdict, stillValid, accountId = exchange.accountId](const HttpResponse &head) {
            const QString code = codeOfHead(head, accountId, stillValid, *verdict);
            if (code.isEmpty())
                return true;
            verdict->code = code;
            return false;
        };

        std::shared_ptr<HttpClient> client = exchange.client;
        HttpResponse response;
        try {
            QCoro::Task<HttpResponse> sent = client->send(request, acceptHead, cancel);
            response = co_await std::move(sent);
        } catch (const HttpError &) {
            // A recorded code explains why the client gave up. Without one the error is a real
            // transport failure and goes on to the outer handler for mapping.
            if (verdict->code)
                throw ForumFailure(*verdict->code);
            throw;
        }
        // The account can change after the last chunk but before this coroutine resumes; the
        // answer then belongs to the earlier identity and is dropped.
        if (!exchange.stillValid())
            throw ForumFailure(kSessionChanged);
        const std::optional<ForumJson> object = forum_wire::decodeAnswerObject(response.body);
        if (!object)
            throw ForumFailure(kUnavailable);
        if (response.status != 200)
            throw ForumFailure(forum_wire::nativeRefusalCode(*object));
        answer = *object;
    } catch (const ForumFailure &) {
        // Kept instead of rethrown, so that success and failure both pass through the clean-up
        // below.
        failure = std::current_exception();
    } catch (...) {
        // Any other exception is turned into a ForumFailure, so callers handle one error type. If
        // the stamp no longer holds, the account change is named as the cause.
        failure = std::make_exception_ptr(ForumFailure(exchange.stillValid() ? kUnavailable : kSessionChanged));
    }
    // Ends a request still under way (the deadline, a refused chunk) and
    // never keeps the signal of a finished exchange.
    if (!cancel->isAborted())
        cancel->abort();
    exchange.inFlight->remove(cancel);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*answer);
}

// ---------------------------------------------------------------- NativeForumTransport

const std::optional<QUrl> &NativeForumTransport::endpoint()
{
    // Worked out once per process. When it holds no URL, exchangeForum() fails with
    // "forum_unavailable" before sending.
    static const std::optional<QUrl> url = forumPlatformEndpoint(
        QString::fromUtf8(BuildConfig::platformOrigin), QStringLiteral("/app-platform/v1/native/forum"));
    return url;
}

NativeForumTransport::NativeForumTransport(std::shared_ptr<AccountPort> account, std::shared_ptr<SessionPort> session,
                                           ForumChannelOptions options, QObject *parent)
    : ForumTransport(parent),
      m_account(requireService(std::move(account), "AccountPort")),
      m_session(requireService(std::move(session), "SessionPort")),
      m_options(std::move(options)),
      m_client(std::make_shared<HttpClient>(m_options.deadlineClock))
{
    // Taken before the signals are connected, so the first signal has a baseline to be compared
    // with.
    m_lastStamp = identity();
    connect(m_account.get(), &AccountPort::changed, this, &NativeForumTransport::_onServiceChanged);
    connect(m_session.get(), &SessionPort::changed, this, &NativeForumTransport::_onServiceChanged);
}

NativeForumTransport::~NativeForumTransport()
{
    dispose();
}

QCoro::Task<> NativeForumTransport::initialize()
{
    // The local reference keeps the account port alive across the wait even if the transport is
    // destroyed, and nothing of the transport is used afterwards.
    std::shared_ptr<AccountPort> account = m_account;
    QCoro::Task<> refresh = account->refresh();
    co_await std::move(refresh);
}

bool NativeForumTransport::isSignedIn() const
{
    return m_account->isSignedIn();
}

std::optional<QString> NativeForumTransport::forumAccountId() const
{
    // Asked before the session is read, because a session alone does not prove a signed-in user:
    // the session port also hands out guest sessions.
    if (!isSignedIn())
        return std::nullopt;
    const std::optional<BackendSession> current = m_session->currentSession();
    if (!current)
        return std::nullopt;
    return current->userId;
}

bool NativeForumTransport::canSignIn() const
{
    return m_account->signInConfigured();
}

qint64 NativeForumTransport::forumSignInIdentity() const
{
    return m_account->signInAttempt();
}

QCoro::Task<bool> NativeForumTransport::beginForumSignIn()
{
    QPointer<NativeForumTransport> self(this);
    std::shared_ptr<AccountPort> account = m_account;
    QCoro::Task<> signIn = account->signIn();
    co_await std::move(signIn);
    // The transport may be gone once sign-in ends; the port held locally then gives the result.
    co_return self ? self->isSignedIn() : account->isSignedIn();
}

AccountStamp NativeForumTransport::identity() const
{
    return AccountStamp::of(*m_account, *m_session);
}

QCoro::Task<ForumJson> NativeForumTransport::forumRequest(ForumJson request)
{
    if (m_disposed || !isSignedIn())
        throw ForumFailure(QStringLiteral("authentication_required"));
    QPointer<NativeForumTransport> self(this);
    // Noted before the wait. If it reads 4 here and 5 afterwards, the account changed in between
    // and the request fails, even when the user is signed in again.
    const qint64 generation = m_account->generation();
    const std::optional<BackendSession> noted = m_session->currentSession();
    // No session yet is allowed: the value stays empty and the later comparison is skipped, so the
    // session being ensured may be the first.
    const std::optional<QString> notedUser = noted ? std::optional<QString>(noted->userId) : std::nullopt;

    std::shared_ptr<SessionPort> sessions = m_session;
    QCoro::Task<BackendSession> ensured = sessions->ensureGuestSession();
    const BackendSession session = co_await std::move(ensured);

    // The null test must stay first, since the members used from here on exist only while the
    // transport does.
    if (!self || self->m_disposed || !self->isSignedIn() || self->m_account->generation() != generation)
        throw ForumFailure(kSessionChanged);
    if (notedUser && *notedUser != session.userId)
        throw ForumFailure(kSessionChanged);
    // The session just returned must still belong to the port's current user. Only user ids are
    // compared, so a renewed token passes.
    const std::optional<BackendSession> current = m_session->currentSession();
    if (!current || current->userId != session.userId)
        throw ForumFailure(kSessionChanged);

    // Taken only now, so a token refresh of the same user while the session
    // was ensured does not fail the request.
    const AccountStamp stamp = identity();
    ForumExchange exchange;
    exchange.accountId = session.userId;
    exchange.inFlight = m_inFlight;
    exchange.client = m_client;
    exchange.endpoint = m_options.endpoint;
    exchange.headers = {{forum_wire::kAppRequestHeader, forum_wire::kAppRequestValue},
                        {"Authorization", "Bearer " + session.token.toUtf8()}};
    exchange.request = std::move(request);
    // Holds a guarded pointer and a copy of the stamp, so it can be called after the transport is
    // destroyed and then answers false. Any later difference in the stamp ends the exchange.
    exchange.stillValid = [self, stamp]() {
        return self && !self->m_disposed && self->isSignedIn() && self->identity() == stamp;
    };
    exchange.timeout = m_options.timeout;
    QCoro::Task<ForumJson> exchanged = exchangeForum(std::move(exchange));
    co_return co_await std::move(exchanged);
}

void NativeForumTransport::cancelForumRequests()
{
    m_inFlight->cancelAll();
}

void NativeForumTransport::_onServiceChanged()
{
    const AccountStamp now = identity();
    // The ports may signal without a change of identity, and requests in flight survive that. On a
    // real change they are cancelled before changed() is emitted, so listeners react after the old
    // requests were told to stop.
    if (!(now == m_lastStamp)) {
        m_lastStamp = now;
        cancelForumRequests();
    }
    if (!m_disposed)
        emit changed();
}

void NativeForumTransport::dispose()
{
    if (m_disposed)
        return;
    // Set before cancelling, so an exchange that wakes up finds stillValid() false and ends with
    // "session_changed". It also makes a second call, such as the destructor's, return early.
    m_disposed = true;
    cancelForumRequests();
    disconnect(m_account.get(), nullptr, this, nullptr);
    disconnect(m_session.get(), nullptr, this, nullptr);
    // Exchanges still under way hold their own reference and end aborted.
    m_client.reset();
}
