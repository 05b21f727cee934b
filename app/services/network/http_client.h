#pragma once

#include "utils/app_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Clock;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // The whole exchange: connect, send, headers and body.
    std::chrono::milliseconds timeout{30000};
    qint64 maxResponseBytes = 4 * 1024 * 1024;
    // Off: ask for identity encoding and take the bytes as sent.
    bool allowCompression = false;
    // Whether the network stack may send the request again by itself when a
    // kept-alive connection closes before any answer. Unset: GET, HEAD,
    // OPTIONS, PUT and DELETE may be; a POST or PATCH (a vote, a claim, an
    // upload) never is: such a failure is reported instead.
    std::optional<bool> idempotent;
    // Sees each chunk of the body as it arrives, with the count of bytes kept
    // before it, ahead of the bound; false aborts with HttpError::Rejected.
    std::function<bool(const QByteArray &chunk, qint64 keptBefore)> acceptChunk;
    // When set, the body goes here chunk by chunk, through one buffer that is
    // zero-filled after each chunk, instead of into the response; false stops
    // the exchange as TooLarge.
    std::function<bool(QByteArrayView chunk)> bodySink;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// A request that got no usable answer; the detail is its user text.
class HttpError : public AppError {
public:
    enum class Kind {
        Connection,   // no answer: refused, unreachable, reset, DNS
        Tls,          // the peer's certificate or handshake was refused
        Timeout,      // the deadline ran out
        TooLarge,     // the body went past the bound
        Rejected,     // the caller refused the status or headers
        Aborted,      // the caller aborted
    };
    HttpError(Kind kind, const QString &detail);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Lets a caller stop a running request.
class HttpAbort : public QObject {
    Q_OBJECT
public:
    void abort() { m_aborted = true; emit aborted(); }
    bool isAborted() const { return m_aborted; }
signals:
    void aborted();

private:
    bool m_aborted = false;
};

// The one HTTP client of the app: redirects are returned, never followed; no
// cookies; no cache; TLS verification as Qt does it by default; every
// request has a deadline and a bound on the body, which is read in chunks as
// it arrives. HTTP error statuses are responses, not exceptions.
class HttpClient : public QObject {
    Q_OBJECT
public:
    // Deadlines run on the system's clock.
    explicit HttpClient(QObject *parent = nullptr);
    // Deadlines run on `clock` (none: the system's), so a test can say when one passes.
    explicit HttpClient(std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~HttpClient() override;
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // `acceptHead` sees the status and headers before any of the body; false
    // aborts with HttpError::Rejected.
    QCoro::Task<HttpResponse> send(HttpRequest request,
                                   std::function<bool(const HttpResponse &head)> acceptHead = {},
                                   std::shared_ptr<HttpAbort> abort = {});

    QNetworkAccessManager *manager() { return m_manager; }

private:
    std::shared_ptr<Clock> m_clock;
    // Not children: the destructor decides when they go.
    QNetworkAccessManager *m_manager;
    QNetworkAccessManager *m_loopback;
};
