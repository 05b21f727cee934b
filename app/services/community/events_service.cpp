/*
 * Fetches the current community items and sends poll votes through a NakamaService, and keeps the
 * saved place and two sets of item ids in a PreferencesStore. Both remote calls run under one
 * deadline and turn an exception into an empty result with a debug line, so a caller tests the
 * optional instead of catching. The saved city and country go into each load request, so a change
 * of place takes effect at the next load. The preference methods finish without suspending and let
 * exceptions through; load() reads the place inside its own try block, so there they become an
 * empty result.
 */
#include "services/community/events_service.h"

#include "services/backend/nakama_service.h"
#include "services/storage/preferences_store.h"
#include "utils/deadline.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QPointer>

#include <algorithm>

namespace {
// Rethrows `error` to find its type, so it must not be null. AppError is matched first so that its
// user message is used instead of what().
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.userMessage();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}
} // namespace

EventsService::EventsService(std::shared_ptr<NakamaService> session, std::shared_ptr<PreferencesStore> preferences,
                             std::chrono::milliseconds rpcTimeout, QObject *parent)
    : QObject(parent), m_session(requireService(std::move(session), "NakamaService")),
      m_preferences(requireService(std::move(preferences), "PreferencesStore")), m_rpcTimeout(rpcTimeout)
{
}

QCoro::Task<std::optional<EventsSnapshot>> EventsService::load()
{
    QPointer<EventsService> self(this);
    Json answer;
    try {
        Json request = Json::object();
        if (const auto city = savedCity())
            request["city"] = json_util::toStd(*city);
        if (const auto country = savedCountry())
            request["country"] = json_util::toStd(*country);
        // The local copy keeps the NakamaService alive through the await even if this object is
        // destroyed meanwhile.
        auto session = m_session;
        answer = co_await withDeadline(session->rpc(QStringLiteral("tamsel_events_current"), std::move(request)),
                                       m_rpcTimeout);
    } catch (...) {
        qCDebug(lcCommunity).noquote() << QStringLiteral("Events load failed: ") + failureText(std::current_exception());
        co_return std::nullopt;
    }
    // Destruction during the await is reported as a plain failure.
    if (!self)
        co_return std::nullopt;
    // find() gives end() for an answer that is not an object, so such an answer ends here too.
    const auto events = answer.find("events");
    if (events == answer.end() || !events->is_array())
        co_return std::nullopt;
    // One malformed item does not spoil the rest: five items with two bad ones give three events
    // and `rejected` 2.
    EventsSnapshot snapshot;
    for (const Json &item : *events) {
        if (auto event = CommunityEvent::tryParse(item))
            snapshot.events.append(std::move(*event));
        else
            ++snapshot.rejected;
    }
    // Only a real JSON true counts; a missing member, null or the number 1 reads as false.
    const auto isTrue = [&answer](const char *key) {
        const auto it = answer.find(key);
        return it != answer.end() && it->is_boolean() && it->get<bool>();
    };
    snapshot.partnersAvailable = isTrue("partners_available");
    snapshot.pollUnavailable = isTrue("poll_unavailable");
    co_return snapshot;
}

QCoro::Task<std::optional<Json>> EventsService::vote(QString pollId, int optionIndex)
{
    try {
        Json request = Json::object();
        request["poll_id"] = json_util::toStd(pollId);
        request["option_index"] = optionIndex;
        // No member is used after the await, so this coroutine needs no guard pointer.
        auto session = m_session;
        co_return co_await withDeadline(session->rpc(QStringLiteral("tamsel_poll_vote"), std::move(request)),
                                        m_rpcTimeout);
    } catch (...) {
        qCDebug(lcCommunity).noquote() << QStringLiteral("Poll vote failed: ") + failureText(std::current_exception());
        co_return std::nullopt;
    }
}

std::optional<QString> EventsService::savedCity() const
{
    const auto city = m_preferences->getString(QString::fromLatin1(kCityKey));
    // Blank text counts as no city, which keeps the member out of the load request.
    if (!city || city->trimmed().isEmpty())
        return std::nullopt;
    return city;
}

std::optional<QString> EventsService::savedCountry() const
{
    return m_preferences->getString(QString::fromLatin1(kCountryKey));
}

void EventsService::saveCity(const QString &city)
{
    const QString trimmed = city.trimmed();
    if (!trimmed.isEmpty()) {
        m_preferences->setString(QString::fromLatin1(kCityKey), trimmed);
        return;
    }
    // A blank name clears the whole place, so no country stays behind without a city.
    m_preferences->remove(QString::fromLatin1(kCityKey));
    m_preferences->remove(QString::fromLatin1(kCountryKey));
}

std::optional<QString> EventsService::accountIdentity() const
{
    const auto &current = m_session->currentSession();
    if (!current)
        return std::nullopt;
    return current->userId;
}

QSet<QString> EventsService::_idSet(const QString &key) const
{
    // A key never written reads as an empty set, and repeated ids collapse into one.
    const QStringList stored = m_preferences->getStringList(key).value_or(QStringList());
    return QSet<QString>(stored.begin(), stored.end());
}

void EventsService::_toggle(const QString &key, const QString &id, bool on)
{
    if (id.isEmpty())
        return;
    QSet<QString> ids = _idSet(key);
    if (on)
        ids.insert(id);
    else
        ids.remove(id);
    // QSet has no fixed order, so sorting makes equal sets produce the same stored list.
    QStringList sorted(ids.begin(), ids.end());
    // QString compares by UTF-16 code units.
    std::sort(sorted.begin(), sorted.end());
    m_preferences->setStringList(key, sorted);
}
