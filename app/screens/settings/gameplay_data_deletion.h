#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class ContentSyncService;
class NotificationService;
class PreferencesStore;

// "Delete gameplay data": asks the server to erase the player's social and
// gameplay records and, once it confirms, forgets on this device what
// pointed at them. The device is cleaned even when the page went meanwhile;
// only the message needs the page.
class GameplayDataDeletion : public QObject {
    Q_OBJECT
public:
    struct Parts {
        std::shared_ptr<ContentSyncService> contentSync;
        std::shared_ptr<NotificationService> notifications;
        std::shared_ptr<PreferencesStore> preferences;
    };

    explicit GameplayDataDeletion(Parts parts, QObject *parent = nullptr);

    bool deleting() const { return m_deleting; }
    // Ignored while one runs.
    void start();

    static QString doneText() { return QStringLiteral("Gameplay data deleted. Your account was kept."); }
    static QString failedText() { return QStringLiteral("Could not delete server data. Please try again."); }

signals:
    void deletingChanged();
    // What the page says when it ended.
    void said(const QString &message);

private:
    QCoro::Task<> _run();
    // True when the server confirmed; the local keys are gone by then.
    static QCoro::Task<bool> _erase(Parts parts);

    Parts m_parts;
    bool m_deleting = false;
};
