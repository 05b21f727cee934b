/*
 * Stands in for notifications on a surface that has none: initialize() flips a flag once, the
 * reminder does nothing, and only the data deletion touches the preferences.
 */
#include "services/shell/notification_service.h"

#include "utils/log.h"
#include "utils/service_locator.h"

NotificationService::NotificationService(std::shared_ptr<PreferencesStore> preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(requireService(std::move(preferences), "PreferencesStore"))
{
}

QCoro::Task<> NotificationService::initialize()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    qCDebug(lcShell).noquote() << "Local notifications are unavailable on this surface";
    emit initializedChanged();
}

QCoro::Task<> NotificationService::refreshStreakRiskReminder(qint64, qint64, bool)
{
    co_return;
}

QCoro::Task<> NotificationService::markRemoteDataDeleted()
{
    // Removes the key instead of storing false, so no trace of the registration remains.
    m_preferences->remove(QString::fromLatin1(kTokenRegisteredKey));
    co_return;
}
