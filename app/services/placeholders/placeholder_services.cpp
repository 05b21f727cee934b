#include "services/placeholders/placeholder_services.h"

#include "services/account/account_exceptions.h"

#include "services/backend/nakama_service.h"

void UnavailableService::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    emit changed();
}

QuizRoomTransportPlaceholder::QuizRoomTransportPlaceholder(std::shared_ptr<NakamaService> session, QObject *parent)
    : UnavailableService(parent), m_session(std::move(session))
{
}

AccountServicePlaceholder::AccountServicePlaceholder(std::shared_ptr<NakamaService> session, QObject *parent)
    : UnavailableService(parent), m_session(std::move(session))
{
}

QCoro::Task<> AccountServicePlaceholder::initialize()
{
    co_return;
}

EventsServicePlaceholder::EventsServicePlaceholder(std::shared_ptr<NakamaService> session, QObject *parent)
    : UnavailableService(parent), m_session(std::move(session))
{
}

QCoro::Task<> ReferralControllerPlaceholder::initialize()
{
    ++m_initializeCount;
    emit changed();
    co_return;
}

QCoro::Task<> ReferralControllerPlaceholder::refresh()
{
    ++m_refreshCount;
    emit changed();
    co_return;
}

AccountPlaceholderPort::AccountPlaceholderPort(std::shared_ptr<AccountServicePlaceholder> account, QObject *parent)
    : AccountPort(parent), m_account(std::move(account))
{
}

QCoro::Task<> AccountPlaceholderPort::refresh()
{
    throw AccountSignInCancelledException();
    co_return;
}

QCoro::Task<> AccountPlaceholderPort::signIn()
{
    throw AccountSignInCancelledException();
    co_return;
}
