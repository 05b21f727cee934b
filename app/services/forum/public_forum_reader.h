#pragma once

// The anonymous side of the forum: the public scope, one category page and
// one topic page, read over the public channel and kept for the screens. It
// has its own HTTP client, sends no session token, cookie or account header,
// and refuses answers that carry one.

#include "models/forum/forum_records.h"
#include "services/forum/forum_channel.h"
#include "services/forum/forum_referral_leases.h"
#include "services/network/http_client.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AppLifecycle;
class Clock;

using PublicForumResult = std::variant<ForumScope, ForumCategoryPage, ForumTopicPage, ForumPost>;

// One exchange on the public channel and what ends it early.
struct PublicForumExchange {
    std::shared_ptr<ForumCancelSet> inFlight;
    std::shared_ptr<HttpClient> client;
    std::optional<QUrl> endpoint;
    ForumJson request;
    // True once the reader is gone or disposed.
    std::function<bool()> ended;
    std::chrono::milliseconds timeout{20000};
};

// The decoded object of a status-200 answer; otherwise fails with
// ForumFailure ("public_reader_unavailable" unless a refusal names its code).
QCoro::Task<ForumJson> exchangePublicForum(PublicForumExchange exchange);

struct PublicForumReaderOptions {
    // None: no platform service in this build, and public reads are not available.
    std::optional<QUrl> endpoint;
    std::chrono::milliseconds timeout{20000};
    // For the reader's lease holder.
    std::shared_ptr<AppLifecycle> lifecycle;
    std::shared_ptr<Clock> clock;
    // What the reads' deadlines run on; none: the system's. Apart from
    // `clock`, so that a test may fix the leases' time and keep real deadlines.
    std::shared_ptr<Clock> deadlineClock;

    // "/app-platform/v1/forum/public" on the build's platform origin.
    static PublicForumReaderOptions fromBuild(std::shared_ptr<AppLifecycle> lifecycle, std::shared_ptr<Clock> clock);
};

class PublicForumReader : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString errorCode READ errorCodeText NOTIFY errorChanged)
public:
    explicit PublicForumReader(PublicForumReaderOptions options, QObject *parent = nullptr);
    ~PublicForumReader() override;

    // The build's endpoint, made on first use.
    static const std::optional<QUrl> &nativeEndpoint();

    // None of these throws; the outcome is in the state once they complete.
    QCoro::Task<> initialize();
    QCoro::Task<> refresh();
    QCoro::Task<> openCategory(qint64 categoryId, qint64 offset = 0);
    QCoro::Task<> openTopic(qint64 categoryId, qint64 topicId, qint64 offset = 0);

    bool allows(const QString &operation) const;
    // False in a build that names no platform service.
    bool hasEndpoint() const { return m_options.endpoint.has_value(); }
    // One read without touching the state; fails with ForumFailure only.
    QCoro::Task<PublicForumResult> read(QString operation, std::optional<ForumJson> body = std::nullopt);

    void dispose();

    const std::optional<ForumScope> &scope() const { return m_scope; }
    const std::optional<ForumCategoryPage> &categoryPage() const { return m_categoryPage; }
    qint64 categoryOffset() const { return m_categoryOffset; }
    const std::optional<ForumTopicPage> &topicPage() const { return m_topicPage; }
    qint64 topicOffset() const { return m_topicOffset; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &errorCode() const { return m_errorCode; }
    const std::optional<QString> &error() const { return m_error; }
    ForumReferralLeases *leases() const { return m_leases.get(); }
    bool isDisposed() const { return _disposed; }
    std::size_t inFlightCount() const { return _inFlight->size(); }

signals:
    // The reader's listeners hear these, each only while it is not disposed.
    void busyChanged();
    // The error and its code, set and cleared together.
    void errorChanged();
    // The scope and the open pages with their offsets: once per operation.
    void pagesChanged();
    // The referral leases told of a change.
    void leasesChanged();

private:
    struct Step {
        enum class Kind { refresh, category, topic };
        Kind kind;
        qint64 categoryId = 0;
        qint64 topicId = 0;
        qint64 offset = 0;
    };

    QString errorText() const { return m_error.value_or(QString()); }
    QString errorCodeText() const { return m_errorCode.value_or(QString()); }

    QCoro::Task<> _run(Step step);
    QCoro::Task<> _step(Step step);
    QCoro::Task<> _refresh();
    QCoro::Task<> _category(qint64 categoryId, qint64 offset);
    QCoro::Task<> _topic(qint64 categoryId, qint64 topicId, qint64 offset);
    // Notifies what moved since the last notification; `pages` when an
    // operation ended.
    void _notify(bool pages = false);
    void _notifyLeases();

    PublicForumReaderOptions m_options;
    std::optional<ForumScope> m_scope;
    std::optional<ForumCategoryPage> m_categoryPage;
    qint64 m_categoryOffset = 0;
    std::optional<ForumTopicPage> m_topicPage;
    qint64 m_topicOffset = 0;
    bool m_busy = false;
    std::optional<QString> m_errorCode;
    std::optional<QString> m_error;
    std::unique_ptr<ForumReferralLeases> m_leases;
    std::shared_ptr<HttpClient> _client;
    std::shared_ptr<ForumCancelSet> _inFlight = std::make_shared<ForumCancelSet>();
    bool _started = false;
    bool _disposed = false;
    // What listeners last heard.
    bool m_notifiedBusy = false;
    std::optional<QString> m_notifiedError;
    std::optional<QString> m_notifiedErrorCode;
};
