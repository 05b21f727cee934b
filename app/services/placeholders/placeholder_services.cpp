/*
 * Dispose acts once, while initialize and refresh just count the request, emit changed and finish
 * without suspending.
 */
#include "services/placeholders/placeholder_services.h"

void UnavailableService::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    emit changed();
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
