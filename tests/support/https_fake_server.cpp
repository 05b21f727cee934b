/*
 * Runs the connection side of the fake HTTPS services. Each accepted socket gets an entry in
 * m_buffers, onReadyRead adds bytes to it until RecordedRequest::whole finds a complete request,
 * and then the entry goes and the subclass's onRequest takes over. A missing entry marks a socket
 * whose request was already handed on, while m_sockets keeps the socket until it closes.
 */
#include "support/https_fake_server.h"

#include "support/test_certificate_authority.h"

#include <stdexcept>
#include <string>

HttpsFakeServer::HttpsFakeServer(const char *name, QObject *parent) : QObject(parent)
{
    const auto &authority = TestCertificateAuthority::shared();
    authority.trustByDefault();
    m_server.setSslConfiguration(authority.issueForLoopback().serverConfiguration());
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpsFakeServer::onConnection);
    // Port 0 lets the system pick a free port, which port() reports afterwards.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error(std::string(name) + ": cannot listen");
}

HttpsFakeServer::~HttpsFakeServer()
{
    // The subclass is gone: its hooks must not hear these closes.
    for (QSslSocket *socket : m_sockets) {
        // abort() can emit disconnected at once, and that handler takes the socket out of
        // m_sockets, the list being walked here.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
}

QString HttpsFakeServer::origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }

QUrl HttpsFakeServer::url(const QString &path) const { return QUrl(origin() + path); }

QList<RecordedRequest> HttpsFakeServer::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const auto &request : m_requests) {
        if (request.path() == path)
            found.append(request);
    }
    return found;
}

void HttpsFakeServer::answer(QSslSocket *socket, const LoopbackHttpServer::Reply &reply)
{
    if (reply.stall)
        return;
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    socket->write(LoopbackHttpServer::bytesOf(reply));
    // The close waits until the written bytes have gone out, unlike abort().
    socket->disconnectFromHost();
}

void HttpsFakeServer::onConnection()
{
    while (QTcpSocket *raw = m_server.nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(raw);
        m_buffers.insert(socket, {});
        m_sockets.append(socket);
        connect(socket, &QIODevice::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket]() {
            m_buffers.remove(socket);
            m_sockets.removeOne(socket);
            onClosed(socket);
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected may bring no further signal, so they are
        // read now.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void HttpsFakeServer::onReadyRead(QSslSocket *socket)
{
    const auto buffered = m_buffers.find(socket);
    if (buffered == m_buffers.end())
        return;
    *buffered += socket->readAll();
    QByteArray bytes;
    const std::optional<RecordedRequest> request = RecordedRequest::whole(*buffered, &bytes);
    if (!request)
        return;
    m_raw.append(bytes);
    // Erased before the hook runs, because an abort in there reaches the disconnected handler,
    // which changes m_buffers too.
    m_buffers.erase(buffered);
    m_requests.append(*request);
    onRequest(socket, *request);
}
