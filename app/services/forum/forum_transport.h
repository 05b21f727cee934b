#pragma once

// The signed-in forum channel: every request that acts for the user's
// account. A request goes out only for the account signed in when it is
// sent, and an answer is handed back only while that account still holds:
// the stamp is checked after every await and on every chunk, the answer must
// name the same account, and an account change cancels every exchange.

#include "models/forum/forum_records.h"
#include "services/forum/account_stamp.h"
#include "services/forum/forum_channel.h"
#include "services/network/http_client.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;

// The signed-in transport the forum controller is built on.
class ForumTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<> initialize() = 0;
    virtual bool isSignedIn() const = 0;
    // The owner of drafts and unsent requests; none unless signed in with a session.
    virtual std::optional<QString> forumAccountId() const = 0;
    virtual bool canSignIn() const = 0;
    virtual qint64 forumSignInIdentity() const = 0;
    // Whether the account is signed in once the sign-in ends.
    virtual QCoro::Task<bool> beginForumSignIn() = 0;
    virtual AccountStamp identity() const = 0;
    // The answer object of one exchange; fails with ForumFailure.
    virtual QCoro::Task<ForumJson> forumRequest(ForumJson request) = 0;
    virtual void cancelForumRequests() = 0;
    virtual void dispose() = 0;

signals:
    void changed();
};

struct ForumChannelOptions {
    // None: no platform service in this build, and the forum is not available.
    std::optional<QUrl> endpoint;
    std::chrono::milliseconds timeout{25000};
    // What the requests' deadlines run on; none: the system's.
    std::shared_ptr<Clock> deadlineClock;

    // "/app-platform/v1/native/forum" on the build's platform origin.
    static ForumChannelOptions fromBuild();
};

// One guarded exchange: what it is sent with and the test that must hold
// before sending, after the headers, on every chunk and at the end.
struct ForumExchange {
    QString accountId;
    std::shared_ptr<ForumCancelSet> inFlight;
    std::shared_ptr<HttpClient> client;
    std::optional<QUrl> endpoint;
    HttpHeaders headers;
    ForumJson request;
    std::function<bool()> stillValid;
    std::chrono::milliseconds timeout{25000};
};

// The decoded object of a status-200 answer; otherwise fails with ForumFailure.
QCoro::Task<ForumJson> exchangeForum(ForumExchange exchange);

class NativeForumTransport : public ForumTransport {
    Q_OBJECT
public:
    NativeForumTransport(std::shared_ptr<AccountPort> account, std::shared_ptr<SessionPort> session,
                         ForumChannelOptions options, QObject *parent = nullptr);
    ~NativeForumTransport() override;

    // The build's endpoint, made on first use.
    static const std::optional<QUrl> &endpoint();

    QCoro::Task<> initialize() override;
    bool isSignedIn() const override;
    std::optional<QString> forumAccountId() const override;
    bool canSignIn() const override;
    qint64 forumSignInIdentity() const override;
    QCoro::Task<bool> beginForumSignIn() override;
    AccountStamp identity() const override;
    QCoro::Task<ForumJson> forumRequest(ForumJson request) override;
    void cancelForumRequests() override;
    void dispose() override;

    bool isDisposed() const { return m_disposed; }
    std::size_t inFlightCount() const { return m_inFlight->size(); }

private:
    void _onServiceChanged();

    std::shared_ptr<AccountPort> m_account;
    std::shared_ptr<SessionPort> m_session;
    ForumChannelOptions m_options;
    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<ForumCancelSet> m_inFlight = std::make_shared<ForumCancelSet>();
    AccountStamp m_lastStamp;
    bool m_disposed = false;
};
