#pragma once

#include "services/account/desktop_oidc_callback_io.h"

#include <QHostAddress>
#include <QTcpServer>

#include <memory>
#include <stdexcept>
#include <utility>

// A loopback port for the sign-in listener, held by a listening server from
// the start. A port only probed as free can be taken by another socket (an
// outgoing connection picks its local port from the same range) before the
// listener binds it; this one is never let go. binder() hands that very
// server to the listener, once; any other bind is a real one.
class ReservedLoopbackPort {
public:
    ReservedLoopbackPort()
    {
        std::shared_ptr<QTcpServer> server(new QTcpServer(), [](QTcpServer *s) { s->deleteLater(); });
        if (!server->listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("reserved port: cannot listen");
        m_port = server->serverPort();
        *m_held = std::move(server);
    }

    quint16 port() const { return m_port; }

    DesktopOidcBinder binder() const
    {
        return [held = m_held](quint16 port) -> QCoro::Task<std::shared_ptr<QTcpServer>> {
            if (*held && (*held)->serverPort() == port)
                co_return std::exchange(*held, nullptr);
            co_return co_await BoundedDesktopOidcCallback::_bindLoopback(port);
        };
    }

private:
    quint16 m_port = 0;
    // The server until it is handed over; the listener closes it.
    std::shared_ptr<std::shared_ptr<QTcpServer>> m_held = std::make_shared<std::shared_ptr<QTcpServer>>();
};
