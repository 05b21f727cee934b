#pragma once

#include "support/https_fake_server.h"
#include "utils/json_util.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

// The application-platform service's two forum channels over TLS on
// 127.0.0.1, with a certificate of the shared test authority (trusted by
// default once this is made). Each answer is scripted whole: the status, the
// exact header list, a Content-Length that may lie or be absent, the body in
// chunks that may wait, be held until released, or never come. Every
// request is recorded as it was sent.
class FakeForumService : public HttpsFakeServer {
public:
    static constexpr const char *kPublicPath = "/app-platform/v1/forum/public";
    static constexpr const char *kNativePath = "/app-platform/v1/native/forum";

    struct Chunk {
        QByteArray bytes;
        int delayMs = 0;
        bool held = false; // written only once release() is called
    };

    struct Answer {
        int status = 200;
        TestHeaders headers;                      // written exactly as listed
        std::optional<QByteArray> contentLength;  // none: no Content-Length header
        QList<Chunk> chunks;
        bool stallHead = false; // never answer
        bool holdHead = false;  // answer only once release() is called
        bool stallEnd = false;  // keep the connection open after the last chunk

        // A body in one chunk with its true length.
        Answer &body(const QByteArray &bytes);
        Answer &header(const QByteArray &name, const QByteArray &value);
        Answer &withoutHeader(const QByteArray &name);

        // The usual headers of a forum answer: JSON, no-store, and on the
        // signed-in channel's success the account it was made for.
        static Answer json(int status, const QByteArray &body);
        static Answer envelope(const QString &operation, const OrderedJson &result);
        static Answer nativeEnvelope(const QString &operation, const OrderedJson &result, const QString &accountId);
        static Answer error(int status, const QString &code);
    };
    using Handler = std::function<Answer(const RecordedRequest &)>;

    explicit FakeForumService(QObject *parent = nullptr);
    ~FakeForumService() override;

    QUrl publicEndpoint() const;
    QUrl nativeEndpoint() const;

    // Answers in order for one path; once used up, the path's handler answers.
    void push(const QString &path, Answer answer) { m_queued[path].push_back(std::move(answer)); }
    void pushPublic(Answer answer) { push(QString::fromLatin1(kPublicPath), std::move(answer)); }
    void pushNative(Answer answer) { push(QString::fromLatin1(kNativePath), std::move(answer)); }
    void setHandler(const QString &path, Handler handler) { m_handlers.insert(path, std::move(handler)); }

    // Lets every held chunk out, one per answer.
    void release();
    int holding() const { return m_holding; }
    int chunksWritten() const { return m_chunksWritten; }
    // Connections the client closed before its answer was complete.
    int closedByClient() const { return m_closedByClient; }

private:
    struct Connection {
        QPointer<QSslSocket> socket;
        std::optional<Answer> answer;
        int next = 0; // next chunk
        bool waiting = false;
        bool headHeld = false;
        bool done = false;
    };

    void onRequest(QSslSocket *socket, const RecordedRequest &request) override;
    void onClosed(QSslSocket *socket) override;
    Answer answerFor(const RecordedRequest &request);
    void writeHead(Connection *connection);
    void advance(Connection *connection);
    void finish(Connection *connection);

    QList<Connection *> m_connections;
    QHash<QString, std::deque<Answer>> m_queued;
    QHash<QString, Handler> m_handlers;
    int m_holding = 0;
    int m_chunksWritten = 0;
    int m_closedByClient = 0;
};
