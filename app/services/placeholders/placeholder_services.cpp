#include "services/placeholders/placeholder_services.h"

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
