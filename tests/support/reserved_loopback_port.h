#pragma once

#include "services/account/desktop_oidc_callback_io.h"

#include <QTcpServer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

// The callback's own loopback binding, for binders that wrap it.
class DesktopOidcCallbackProbe {
public:
    static QCoro::Task<std::shared_ptr<QTcpServer>> bindLoopback(quint16 port)
    {
        return BoundedDesktopOidcCallback::_bindLoopback(port);
    }
};

// A loopback port for the sign-in listener, held for the fixture's whole
// life. A port only probed as free can be taken by another socket before the
// listener binds it (other test programs listen on port 0 too, and outgoing
// connections pick their local port from the same range), and so can one
// the listener has just closed. binder() gives each bind of this port a
// server on its own copy of the held socket: closing that server ends it
// while the port stays ours. Whether "nothing listens any more" is asked of
// the server the listener got, not of the port, which is never free.
class ReservedLoopbackPort {
public:
    ReservedLoopbackPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw std::runtime_error("reserved port: no socket");
        m_socket = std::shared_ptr<const int>(new int(fd), [](const int *held) {
            ::close(*held);
            delete held;
        });
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("reserved port: cannot listen");
        m_port = ntohs(address.sin_port);
    }

    quint16 port() const { return m_port; }

    DesktopOidcBinder binder() const
    {
        return [socket = m_socket, reserved = m_port, last = m_last](quint16 port) -> QCoro::Task<std::shared_ptr<QTcpServer>> {
            if (port != reserved)
                co_return co_await DesktopOidcCallbackProbe::bindLoopback(port);
            std::shared_ptr<QTcpServer> server(new QTcpServer(), [](QTcpServer *s) { s->deleteLater(); });
            const int copy = ::fcntl(*socket, F_DUPFD_CLOEXEC, 0);
            if (copy < 0 || !server->setSocketDescriptor(copy)) {
                if (copy >= 0)
                    ::close(copy);
                throw DesktopOidcCallbackException(QStringLiteral("reserved port: cannot hand over"));
            }
            *last = server;
            co_return server;
        };
    }

    // Whether the server the listener got last still listens.
    bool listenerOpen() const
    {
        const auto server = m_last->lock();
        return server && server->isListening();
    }

private:
    std::shared_ptr<const int> m_socket;
    quint16 m_port = 0;
    std::shared_ptr<std::weak_ptr<QTcpServer>> m_last = std::make_shared<std::weak_ptr<QTcpServer>>();
};
