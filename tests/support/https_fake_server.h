#pragma once

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QUrl>

// A TLS server on 127.0.0.1 at a free port with a certificate of the shared
// test authority (trusted by default once one is made): the base of the fake
// HTTPS services. It reads one whole request a connection, records it with
// its exact bytes and hands it to `onRequest`, which answers on the socket.
class HttpsFakeServer : public QObject {
    Q_OBJECT
public:
    quint16 port() const { return m_server.serverPort(); }
    // "https://127.0.0.1:<port>".
    QString origin() const;
    // The origin followed by `path`.
    QUrl url(const QString &path) const;

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    // Head and body as they came over the wire.
    const QList<QByteArray> &rawRequests() const { return m_raw; }

protected:
    // `name` goes into the error thrown when it cannot listen.
    HttpsFakeServer(const char *name, QObject *parent);
    ~HttpsFakeServer() override;

    virtual void onRequest(QSslSocket *socket, const RecordedRequest &request) = 0;
    // The peer closed the connection.
    virtual void onClosed(QSslSocket *) { }

    // Writes the whole reply and closes; a stall leaves the connection open.
    static void answer(QSslSocket *socket, const LoopbackHttpServer::Reply &reply);

private:
    void onConnection();
    void onReadyRead(QSslSocket *socket);

    QSslServer m_server;
    QList<RecordedRequest> m_requests;
    QList<QByteArray> m_raw;
    // Connections still reading their request.
    QHash<QSslSocket *, QByteArray> m_buffers;
    QList<QSslSocket *> m_sockets;
};
