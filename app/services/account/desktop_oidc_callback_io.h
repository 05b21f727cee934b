#pragma once

#include "services/account/desktop_oidc_callback_contract.h"
#include "utils/clock.h"
#include "utils/completion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ChannelRegistry;

struct DesktopOidcCallbackLimits {
    std::chrono::milliseconds bind{2000};
    std::chrono::milliseconds launch{5000};
    std::chrono::milliseconds overall{180000};
    std::chrono::milliseconds close{1000};
    std::chrono::milliseconds idle{2000};
};

// Opens a URL in the system browser; true when it opened.
using DesktopOidcLauncher = std::function<QCoro::Task<bool>(QUrl)>;
// Binds a listening server at a port; fails when it cannot.
using DesktopOidcBinder = std::function<QCoro::Task<std::shared_ptr<QTcpServer>>(quint16)>;

// The browser step of the desktop sign-in: a one-shot HTTP listener on
// 127.0.0.1 at the redirect's port that takes exactly one redirect from the
// identity provider, validates it strictly, answers a short page and hands
// the callback URI over. Every wait is bounded. One instance serves one
// attempt; hold it by shared_ptr.
class BoundedDesktopOidcCallback : public QObject, public std::enable_shared_from_this<BoundedDesktopOidcCallback> {
    Q_OBJECT
public:
    using UrlBuilder = std::function<QUrl(const QUrl &redirectUsed)>;

    // Only through createDesktopOidcCallback (or tests with their own parts).
    static std::shared_ptr<BoundedDesktopOidcCallback> _(DesktopOidcLauncher launch, std::shared_ptr<Clock> clock,
                                                         DesktopOidcCallbackLimits limits = {},
                                                         DesktopOidcBinder bind = {});
    ~BoundedDesktopOidcCallback() override;

    // The callback URI with the provider's query, or none when the provider
    // reported "access_denied" or cancel() came first. Fails with
    // DesktopOidcCallbackException.
    QCoro::Task<std::optional<QUrl>> authorize(UrlBuilder buildUrl, QUrl issuer, QUrl redirectUri, QString expectedState);
    // Ends the step with none and waits until the listener is closed.
    QCoro::Task<> cancel();

signals:
    void stopGiven();

private:
    friend class DesktopOidcCallbackProbe; // tests bind the real loopback listener beside their own

    // Binds a QTcpServer on 127.0.0.1 at `port`.
    static QCoro::Task<std::shared_ptr<QTcpServer>> _bindLoopback(quint16 port);
    BoundedDesktopOidcCallback(DesktopOidcLauncher launch, std::shared_ptr<Clock> clock,
                               DesktopOidcCallbackLimits limits, DesktopOidcBinder bind);

    void _finish(std::optional<QUrl> outcome, std::optional<QString> failure = std::nullopt);
    QCoro::Task<> _close();
    // The task's value, or none when the step stops first.
    template<typename T>
    QCoro::Task<std::optional<T>> _untilStopped(QCoro::Task<T> task);
    QCoro::Task<std::shared_ptr<QTcpServer>> _bindClosingLate(quint16 port);
    QCoro::Task<> _runTimer(quint64 timerId);
    void _onConnection();
    QCoro::Task<> _handle(QPointer<QTcpSocket> socket, QByteArray head);

    DesktopOidcBinder m_bind;
    DesktopOidcLauncher m_launch;
    std::shared_ptr<Clock> m_clock;
    DesktopOidcCallbackLimits m_limits;
    Completion<std::optional<QUrl>> m_result;
    bool m_stopped = false;
    std::shared_ptr<QTcpServer> m_server;
    std::optional<Completion<void>> m_closing;
    quint64 m_timerId = 0; // 0: no timer running
    // The overall wait ends as soon as this goes (the step stopped, or the
    // callback itself went), instead of holding its frame for minutes.
    std::unique_ptr<QObject> m_overallWait;
    bool m_started = false;
    bool m_handled = false;

    // What the handler checks requests against.
    QUrl m_redirectUsed;
    QString m_issuer;
    QString m_expectedState;
};

// A new callback whose launcher opens the URL in the system browser through
// the OIDC-browser channel. `bind` defaults to _bindLoopback.
std::shared_ptr<BoundedDesktopOidcCallback> createDesktopOidcCallback(std::shared_ptr<ChannelRegistry> channels,
                                                                      std::shared_ptr<Clock> clock,
                                                                      DesktopOidcCallbackLimits limits = {},
                                                                      DesktopOidcBinder bind = {});
