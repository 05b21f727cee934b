#include "services/forum/account_stamp.h"

#include "services/backend/nakama_service.h"
#include "utils/service_locator.h"

NakamaSessionPort::NakamaSessionPort(std::shared_ptr<NakamaService> session, QObject *parent)
    : SessionPort(parent), m_session(requireService(std::move(session), "NakamaService"))
{
    connect(m_session.get(), &NakamaService::changed, this, &SessionPort::changed);
}

std::optional<BackendSession> NakamaSessionPort::currentSession() const
{
    return m_session->currentSession();
}

QCoro::Task<BackendSession> NakamaSessionPort::ensureGuestSession()
{
    return m_session->ensureGuestSession();
}

AccountStamp AccountStamp::of(const AccountPort &account, const SessionPort &session)
{
    const std::optional<BackendSession> current = session.currentSession();
    return AccountStamp{
        .generation = account.generation(),
        .kind = account.kind(),
        .busy = account.busy(),
        .userId = current ? std::optional<QString>(current->userId) : std::nullopt,
    };
}
