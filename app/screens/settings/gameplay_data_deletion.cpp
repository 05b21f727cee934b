/*
 * Erases gameplay data on the server first and then its traces on the device. start() lets one run
 * through at a time and launches _run(), which waits for _erase() and reports the outcome in
 * said(). _erase() is static and owns a copy of the parts, so its cleanup does not depend on this
 * object surviving the wait.
 */
#include "gameplay_data_deletion.h"

#include "services/content/content_sync_service.h"
#include "services/shell/notification_service.h"
#include "services/storage/preferences_store.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QPointer>

GameplayDataDeletion::GameplayDataDeletion(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts))
{
}

void GameplayDataDeletion::start()
{
    // Without the content sync there is nothing to ask the server with.
    if (m_deleting || !m_parts.contentSync)
        return;
    m_deleting = true;
    emit deletingChanged();
    QPointer<GameplayDataDeletion> self(this);
    startGuarded("gameplay data deletion", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_run();
    });
}

QCoro::Task<> GameplayDataDeletion::_run()
{
    QPointer<GameplayDataDeletion> self(this);
    const bool deleted = co_await _erase(m_parts);
    if (!self)
        co_return;
    m_deleting = false;
    emit deletingChanged();
    emit said(deleted ? doneText() : failedText());
}

QCoro::Task<bool> GameplayDataDeletion::_erase(Parts parts)
{
    bool deleted = false;
    try {
        deleted = co_await parts.contentSync->deleteRemoteGameplayData();
    } catch (const std::exception &error) {
        qCDebug(lcContent) << "Gameplay data deletion failed:" << error.what();
    }
    // The local keys stay when the server did not confirm, whether it returned false or threw.
    if (!deleted)
        co_return false;
    try {
        if (parts.notifications)
            co_await parts.notifications->markRemoteDataDeleted();
        parts.preferences->remove(QStringLiteral("lb_opted_in_v1"));
        parts.preferences->remove(QStringLiteral("lb_display_name_v1"));
    } catch (const std::exception &error) {
        // Only logged: the server data is already gone, so the result remains true.
        qCDebug(lcContent).noquote() << "Local post-deletion cleanup failed: " << error.what();
    }
    co_return true;
}
