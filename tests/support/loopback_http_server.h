#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <utility>

using TestHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    TestHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    QString path() const;
    QUrlQuery query() const;

    // The request line and headers of `head` (without the blank line), and
    // the body length its Content-Length announces.
    static RecordedRequest fromHead(const QByteArray &head, qsizetype *contentLength);
    // The first request in `buffer` once it has come whole (head and body),
    // with the bytes it took; none while more is to come.
    static std::optional<RecordedRequest> whole(const QByteArray &buffer, QByteArray *bytes = nullptr);
};

// "OK", "Not Found", … for a status code.
QByteArray httpReasonPhrase(int status);

// A small HTTP/1.1 server on 127.0.0.1 at a free port, scripted per test.
// Every request is recorded; each answer closes the connection unless the
// server keeps connections alive.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        TestHeaders headers;
        QByteArray body;
        bool stall = false;          // never answer
        bool hold = false;           // answered only once releaseHeld() is called
        bool dropConnection = false; // close without a word
        bool closeAfterBody = false; // read the request whole, then close without a word
        bool closeAfterAnswer = false; // answer, then close even a kept-alive connection
        int delayMs = 0;
        QByteArray raw;              // when set, written as it is instead
    };
    using Handler = std::function<Reply(const RecordedRequest &)>;
    // Sees a request that asks for a WebSocket upgrade before anything is read
    // from its connection; true when it took the socket over (it is then its
    // own), false to answer the request as any other.
    using UpgradeHandler = std::function<bool(const RecordedRequest &, QTcpSocket *)>;

    explicit LoopbackHttpServer(Handler handler = {}, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setUpgradeHandler(UpgradeHandler handler) { m_upgradeHandler = std::move(handler); }
    // As most servers: answers keep their connection open for the next request.
    void setKeepAlive(bool on) { m_keepAlive = on; }
    // Connections accepted so far.
    int connectionCount() const { return m_connectionCount; }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;
    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Replies held back so far and not yet released.
    int heldCount() const { return int(m_held.size()); }
    // Answers every held reply, oldest first.
    void releaseHeld();

    static Reply json(int status, const QByteArray &body);
    // The reply as written on the wire: `raw` as it is, else a status line,
    // the headers, the body's length, "Connection: close" and the body.
    static QByteArray bytesOf(const Reply &reply, bool keepAlive = false);
    static Reply text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    // Never answered: the connection stays open and silent.
    static Reply stalled();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    bool offerUpgrade(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    Handler m_handler;
    UpgradeHandler m_upgradeHandler;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<std::pair<QPointer<QTcpSocket>, Reply>> m_held;
    bool m_keepAlive = false;
    int m_connectionCount = 0;
};
