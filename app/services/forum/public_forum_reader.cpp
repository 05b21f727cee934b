/*
 * Runs anonymous forum reads and turns their answers into the scope, category page and topic page
 * that the screens show. A public operation becomes a step, the step calls read, and read checks
 * the request against the current scope, has exchangePublicForum send it and parses the answer by
 * operation. The scope has to arrive first, because the other operations are refused without one.
 * Steps exclude one another through m_busy, while a direct call to read bypasses that flag and
 * leaves the pages alone. Since a listener or an await may outlive the reader, code resuming after
 * either tests a QPointer before touching members.
 */
#include "services/forum/public_forum_reader.h"

#include "config/build_config.h"
#include "services/forum/forum_envelope.h"
#include "utils/compact_json.h"
#include "utils/log.h"

#include <QPointer>
#include <QSet>

#include <utility>

namespace {

const QString kUnavailable = QStringLiteral("public_reader_unavailable");
const QString kInvalid = QStringLiteral("invalid_public_request");

ForumFailure unavailable()
{
    return ForumFailure(kUnavailable);
}

} // namespace

// Success and failure both leave through the same cleanup: the outcome is kept in answer or
// failure, the abort signal is taken out of inFlight, and then the result is returned or rethrown.
// Callers therefore see a ForumFailure whatever went wrong inside the try block.
QCoro::Task<ForumJson> exchangePublicForum(PublicForumExchange exchange)
{
    const std::shared_ptr<HttpAbort> abort = exchange.inFlight->add();
    std::optional<ForumJson> answer;
    std::exception_ptr failure;
    try {
        const std::string text = compactJson(exchange.request);
        // Measured on the encoded bytes, not on characters, and before the endpoint test, so an
        // oversized request is reported as invalid even in a build without a platform service.
        if (qint64(text.size()) > forum_wire::kPublicRequestLimit)
            throw ForumFailure(kInvalid);
        if (!exchange.endpoint) {
            qCDebug(lcForum) << "public forum: no platform service in this build";
            throw unavailable();
        }
        HttpRequest http;
        http.method = "POST";
        http.url = *exchange.endpoint;
        // Nothing else: no cookie, no authorisation, no account.
        http.headers = {{"Accept", "application/json"},
                        {"Content-Type", "application/json"},
                        {forum_wire::kAppRequestHeader, forum_wire::kAppRequestValue}};
        http.body = QByteArray::fromStdString(text);
        http.timeout = exchange.timeout;
        http.maxResponseBytes = forum_wire::kPublicCap;
        http.allowCompression = true;
        const std::function<bool()> readerEnded = exchange.ended;
        // Combines the two ways an exchange can end early: its reader is gone or disposed, or its
        // own signal was aborted. Capturing abort by value keeps the signal alive for as long as a
        // callback holds this test.
        const auto ended = [readerEnded, abort]() { return readerEnded() || abort->isAborted(); };
        // The limit is inclusive and tested before the chunk is added. With a cap of 100 and 60
        // bytes kept, a chunk of 40 is accepted and one of 41 is refused.
        http.acceptChunk = [ended](const QByteArray &chunk, qint64 keptBefore) {
            return !ended() && keptBefore + chunk.size() <= forum_wire::kPublicCap;
        };
        // Judges the headers before the body is read. The status is deliberately not tested here,
        // because a refusal's body is still needed to find its code further down.
        const auto acceptHead = [ended](const HttpResponse &head) {
            return !ended()
                   && forum_wire::publicDeclaredLengthAllowed(forum_wire::header(head.headers, "content-length"))
                   && forum_wire::jsonContentType(forum_wire::header(head.headers, "content-type"))
                   && forum_wire::noStore(forum_wire::header(head.headers, "cache-control"))
                   && !forum_wire::publicCarriesCredential(head.headers);
        };

        std::shared_ptr<HttpClient> client = exchange.client;
        if (!client)
            throw unavailable();
        QCoro::Task<HttpResponse> sent = client->send(http, acceptHead, abort);
        const HttpResponse response = co_await std::move(sent);
        // The reader may have been disposed while the last bytes arrived, after the final chunk
        // test, so a complete response is still dropped here.
        if (ended())
            throw unavailable();
        const std::optional<ForumJson> object = forum_wire::decodeAnswerObject(response.body);
        if (!object)
            throw unavailable();
        // Decoding comes before this test so that a refusal can be named from its status and body
        // together; a body that is not a JSON object ends as unavailable whatever the status.
        if (response.status != 200)
            throw ForumFailure(forum_wire::publicRefusalCode(response.status, *object));
        answer = *object;
    } catch (const ForumFailure &) {
        failure = std::current_exception();
    } catch (...) {
        // Network, parsing and other errors are folded into the one general code, which keeps the
        // promise that only ForumFailure leaves this function.
        failure = std::make_exception_ptr(unavailable());
    }
    // Ends a request still under way and never keeps a finished exchange's signal.
    if (!abort->isAborted())
        abort->abort();
    exchange.inFlight->remove(abort);
    // Rethrown only now, so that the signal has already left the in-flight set when the caller
    // sees the failure.
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*answer);
}

PublicForumReaderOptions PublicForumReaderOptions::fromBuild(std::shared_ptr<AppLifecycle> lifecycle,
                                                             std::shared_ptr<Clock> clock)
{
    PublicForumReaderOptions options;
    options.endpoint = PublicForumReader::nativeEndpoint();
    options.lifecycle = std::move(lifecycle);
    options.clock = std::move(clock);
    return options;
}

const std::optional<QUrl> &PublicForumReader::nativeEndpoint()
{
    static const std::optional<QUrl> url = forumPlatformEndpoint(QString::fromUtf8(BuildConfig::platformOrigin),
                                                                 QStringLiteral("/app-platform/v1/forum/public"));
    return url;
}

PublicForumReader::PublicForumReader(PublicForumReaderOptions options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_leases(std::make_unique<ForumReferralLeases>(m_options.lifecycle, m_options.clock)),
      _client(std::make_shared<HttpClient>(m_options.deadlineClock))
{
    // The connection goes through _notifyLeases rather than straight to leasesChanged, so that the
    // disposed flag is tested first.
    connect(m_leases.get(), &ForumReferralLeases::changed, this, &PublicForumReader::_notifyLeases);
}

PublicForumReader::~PublicForumReader()
{
    dispose();
}

// Compares the state with what listeners last heard and emits only for differences. The remembered
// values are updated before each signal, so a slot that causes another notification does not get
// the same change twice.
void PublicForumReader::_notify(bool pages)
{
    if (_disposed)
        return;
    if (std::exchange(m_notifiedBusy, m_busy) != m_busy)
        emit busyChanged();
    if (m_notifiedError != m_error || m_notifiedErrorCode != m_errorCode) {
        m_notifiedError = m_error;
        m_notifiedErrorCode = m_errorCode;
        emit errorChanged();
    }
    if (pages)
        emit pagesChanged();
}

void PublicForumReader::_notifyLeases()
{
    if (!_disposed)
        emit leasesChanged();
}

QCoro::Task<> PublicForumReader::initialize()
{
    // The flag is set before the first await, so a second call returns at once without waiting for
    // the first. A failed first load does not clear it; trying again takes refresh.
    if (_started || _disposed)
        co_return;
    _started = true;
    QCoro::Task<> first = refresh();
    co_await std::move(first);
}

QCoro::Task<> PublicForumReader::refresh()
{
    return _run(Step{.kind = Step::Kind::refresh});
}

QCoro::Task<> PublicForumReader::openCategory(qint64 categoryId, qint64 offset)
{
    return _run(Step{.kind = Step::Kind::category, .categoryId = categoryId, .offset = offset});
}

QCoro::Task<> PublicForumReader::openTopic(qint64 categoryId, qint64 topicId, qint64 offset)
{
    return _run(Step{.kind = Step::Kind::topic, .categoryId = categoryId, .topicId = topicId, .offset = offset});
}

// False while no scope is held, which includes the time between the start of a refresh and the
// arrival of its new scope.
bool PublicForumReader::allows(const QString &operation) const
{
    return m_scope && m_scope->allows(operation);
}

// Wraps a step with the busy flag, the error state and the notifications. The flag is raised
// before anything is awaited, so a call made from a busyChanged slot already finds the reader
// occupied. Failures become an error code here and do not reach the caller.
QCoro::Task<> PublicForumReader::_run(Step step)
{
    // One operation at a time; a second one is dropped, not queued.
    if (_disposed || m_busy)
        co_return;
    QPointer<PublicForumReader> self(this);
    m_busy = true;
    m_error.reset();
    m_errorCode.reset();
    _notify();
    if (!self)
        co_return;

    std::optional<QString> failedCode;
    try {
        QCoro::Task<> running = _step(step);
        co_await std::move(running);
    } catch (const ForumFailure &failure) {
        failedCode = failure.code();
    } catch (...) {
        failedCode = kUnavailable;
    }
    // A reader that ended during the step gets no further state or signals; self must be tested
    // first, as _disposed cannot be read from a deleted object.
    if (!self || _disposed)
        co_return;
    if (failedCode) {
        // Suppressing the leases can reach listeners through leasesChanged, and one of them may
        // delete or dispose the reader, hence the repeated test below.
        m_leases->suppressAll();
        if (!self || _disposed)
            co_return;
        m_errorCode = failedCode;
        m_error = forumFailureMessage(*failedCode);
    }
    m_busy = false;
    // Passes true after failure as well, because the step may have cleared pages that the screens
    // still show.
    _notify(true);
}

QCoro::Task<> PublicForumReader::_step(Step step)
{
    switch (step.kind) {
    case Step::Kind::refresh:
        return _refresh();
    case Step::Kind::category:
        return _category(step.categoryId, step.offset);
    case Step::Kind::topic:
        return _topic(step.categoryId, step.topicId, step.offset);
    }
    return _refresh();
}

QCoro::Task<> PublicForumReader::_refresh()
{
    QPointer<PublicForumReader> self(this);
    // Taken before the pages are cleared, so that a refresh can return to the open category. If 7
    // was open and the new scope lists 3 and 7, 7 is chosen; if it lists 3 and 5, the choice falls
    // to 3, the first.
    const std::optional<qint64> remembered =
        m_categoryPage ? std::optional<qint64>(m_categoryPage->categoryId()) : std::nullopt;
    m_scope.reset();
    m_categoryPage.reset();
    m_topicPage.reset();
    m_categoryOffset = 0;
    m_topicOffset = 0;

    QCoro::Task<PublicForumResult> reading = read(QStringLiteral("scope.read"));
    PublicForumResult result = co_await std::move(reading);
    if (!self || _disposed)
        co_return;
    m_scope = std::get<ForumScope>(std::move(result));
    // A scope without category reads is a valid outcome: the refresh ends without error, with a
    // scope and no page.
    if (!m_scope->allows(QStringLiteral("category.read")))
        co_return;
    const QList<qint64> &ids = m_scope->categoryIds();
    const qint64 chosen = remembered && ids.contains(*remembered) ? *remembered : ids.first();
    QCoro::Task<> category = _category(chosen, 0);
    co_await std::move(category);
}

QCoro::Task<> PublicForumReader::_category(qint64 categoryId, qint64 offset)
{
    QPointer<PublicForumReader> self(this);
    // Cleared before the read, so a failed one leaves no page from the previous category. The
    // offsets return to 0 and take the requested value only together with the new page.
    m_categoryPage.reset();
    m_topicPage.reset();
    m_categoryOffset = 0;
    m_topicOffset = 0;
    ForumJson body = ForumJson::object();
    body["category_id"] = categoryId;
    body["offset"] = offset;
    QCoro::Task<PublicForumResult> reading = read(QStringLiteral("category.read"), std::move(body));
    PublicForumResult result = co_await std::move(reading);
    if (!self || _disposed)
        co_return;
    m_categoryPage = std::get<ForumCategoryPage>(std::move(result));
    m_categoryOffset = offset;
    m_topicPage.reset();
}

QCoro::Task<> PublicForumReader::_topic(qint64 categoryId, qint64 topicId, qint64 offset)
{
    QPointer<PublicForumReader> self(this);
    // The category page stays, so a topic that fails to load still leaves its category to go back
    // to.
    m_topicPage.reset();
    m_topicOffset = 0;
    ForumJson body = ForumJson::object();
    body["category_id"] = categoryId;
    body["topic_id"] = topicId;
    body["offset"] = offset;
    QCoro::Task<PublicForumResult> reading = read(QStringLiteral("topic.read"), std::move(body));
    PublicForumResult result = co_await std::move(reading);
    if (!self || _disposed)
        co_return;
    m_topicPage = std::get<ForumTopicPage>(std::move(result));
    m_topicOffset = offset;
}

// The parameters are taken by value because the coroutine still needs them after its await. Checks
// that need no network come first, and a request they refuse neither starts a lease read nor sends
// anything.
QCoro::Task<PublicForumResult> PublicForumReader::read(QString operation, std::optional<ForumJson> body)
{
    if (_disposed)
        throw unavailable();
    static const QSet<QString> operations{QStringLiteral("scope.read"), QStringLiteral("category.read"),
                                          QStringLiteral("topic.read"), QStringLiteral("post.read")};
    const bool scopeRead = operation == QLatin1String("scope.read");
    // A scope read must come without a body; even an empty object is refused.
    if (!operations.contains(operation) || (scopeRead && body))
        throw ForumFailure(kInvalid);
    std::optional<ForumScope> scope;
    // A missing body is validated as an empty object, but the request that is sent then has no
    // body key at all.
    const ForumJson checkedBody = body.value_or(ForumJson::object());
    if (!scopeRead) {
        if (!allows(operation))
            throw ForumFailure(QStringLiteral("public_scope_refused"));
        try {
            validateForumBody(operation, checkedBody, {.scope = &*m_scope});
        } catch (...) {
            throw ForumFailure(kInvalid);
        }
        // The page is read against the scope the request was checked with.
        scope = m_scope;
    }
    m_leases->beginRead();

    ForumJson request = ForumJson::object();
    request["mode"] = "read";
    request["operation"] = operation.toStdString();
    if (body)
        request["body"] = *body;

    QPointer<PublicForumReader> self(this);
    PublicForumExchange exchange;
    exchange.inFlight = _inFlight;
    exchange.client = _client;
    exchange.endpoint = m_options.endpoint;
    exchange.request = std::move(request);
    // Holds the reader weakly, so a running exchange does not keep it alive and notices its
    // deletion.
    exchange.ended = [self]() { return !self || self->_disposed; };
    exchange.timeout = m_options.timeout;
    QCoro::Task<ForumJson> exchanged = exchangePublicForum(std::move(exchange));
    const ForumJson answer = co_await std::move(exchanged);
    if (!self || _disposed)
        throw unavailable();

    try {
        const ForumJson result = forum_wire::readPublicEnvelope(answer, operation);
        if (scopeRead)
            co_return PublicForumResult(forum_wire::readPublicScope(result));
        // The ids and offset handed to the parsers come from the request, not from the answer, so
        // a page is read as the one that was asked for.
        const qint64 categoryId = checkedBody.at("category_id").get<std::int64_t>();
        if (operation == QLatin1String("category.read"))
            co_return PublicForumResult(forum_wire::readPublicCategoryPage(
                result, *scope, categoryId, checkedBody.at("offset").get<std::int64_t>()));
        if (operation == QLatin1String("topic.read"))
            co_return PublicForumResult(forum_wire::readPublicTopicPage(
                result, *scope, categoryId, checkedBody.at("topic_id").get<std::int64_t>(),
                checkedBody.at("offset").get<std::int64_t>()));
        co_return PublicForumResult(
            forum_wire::readPublicPost(result, *scope, categoryId, checkedBody.at("post_id").get<std::int64_t>()));
    } catch (const std::exception &refused) {
        qCDebug(lcForum) << "public forum: answer refused:" << refused.what();
    }
    throw unavailable();
}

void PublicForumReader::dispose()
{
    if (_disposed)
        return;
    // Set first, so that whatever the cancellation wakes already sees a disposed reader. The
    // leases are disconnected before their own disposal, which keeps a last change from being
    // passed on.
    _disposed = true;
    _inFlight->cancelAll();
    _client.reset();
    disconnect(m_leases.get(), nullptr, this, nullptr);
    m_leases->dispose();
}
