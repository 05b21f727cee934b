#pragma once

#include "models/community/community_board.h"
#include "utils/json_util.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class NakamaService;
class PreferencesStore;

// The data side of the community board: the current items through one RPC,
// each validated before any view sees it, poll votes through a second, and
// four small device preferences. Holds no state of its own.
class EventsService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kCityKey = "community_city_v1";
    static constexpr const char *kCountryKey = "community_country_v1";
    static constexpr const char *kDismissedKey = "community_dismissed_v1";
    static constexpr const char *kCollapsedKey = "community_collapsed_v1";

    // Both required. `rpcTimeout` bounds each whole call, session set-up and
    // retry included.
    EventsService(std::shared_ptr<NakamaService> session, std::shared_ptr<PreferencesStore> preferences,
                  std::chrono::milliseconds rpcTimeout = std::chrono::seconds(15), QObject *parent = nullptr);

    // None on any failure; never throws.
    QCoro::Task<std::optional<EventsSnapshot>> load();
    // The server's answer as it came, or none on any failure; never throws.
    QCoro::Task<std::optional<Json>> vote(QString pollId, int optionIndex);

    // These pass storage failures on.
    std::optional<QString> savedCity() const;
    std::optional<QString> savedCountry() const;
    void saveCity(const QString &city);
    QSet<QString> dismissedEventIds() const { return _idSet(QString::fromLatin1(kDismissedKey)); }
    QSet<QString> collapsedEventIds() const { return _idSet(QString::fromLatin1(kCollapsedKey)); }
    void setDismissed(const QString &id, bool dismissed) { _toggle(QString::fromLatin1(kDismissedKey), id, dismissed); }
    void setCollapsed(const QString &id, bool collapsed) { _toggle(QString::fromLatin1(kCollapsedKey), id, collapsed); }

    // The current session's user id; none while there is no session.
    std::optional<QString> accountIdentity() const;

private:
    QSet<QString> _idSet(const QString &key) const;
    void _toggle(const QString &key, const QString &id, bool on);

    std::shared_ptr<NakamaService> m_session;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::chrono::milliseconds m_rpcTimeout;
};
