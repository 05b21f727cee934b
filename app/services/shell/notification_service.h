#pragma once

#include "services/storage/preferences_store.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

// Local notifications. The desktop has none, so the service only notes that
// it was initialised and keeps the reminder calls as no-ops.
class NotificationService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY initializedChanged)
public:
    explicit NotificationService(std::shared_ptr<PreferencesStore> preferences, QObject *parent = nullptr);

    bool isInitialized() const { return m_initialized; }

    // The first call notes that notifications are unavailable; later calls do nothing.
    QCoro::Task<> initialize();
    // The streak-at-risk reminder; nothing to schedule on the desktop.
    virtual QCoro::Task<> refreshStreakRiskReminder(qint64 currentStreak, qint64 freezesLeft, bool playedToday);
    // After the server deleted the player's gameplay data.
    QCoro::Task<> markRemoteDataDeleted();

    static constexpr const char *kTokenRegisteredKey = "fcm_token_registered";

signals:
    void initializedChanged();

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    bool m_initialized = false;
};
