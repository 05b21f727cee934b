/*
 * Reads and writes the saved city through the events service and keeps a copy in memory.
 */
#include "screens/community/community_saved_city.h"

#include "services/community/events_service.h"

CommunitySavedCity::CommunitySavedCity(EventsService *events) : m_events(events) {}

void CommunitySavedCity::read()
{
    if (m_events)
        m_city = m_events->savedCity();
}

bool CommunitySavedCity::save(const QString &text)
{
    if (!m_events)
        return false;
    const QString city = text.trimmed();
    m_events->saveCity(city);
    // Set after saveCity(), so a throw leaves the old city; " Ghent " gives "Ghent", blanks give
    // none.
    m_city = city.isEmpty() ? std::nullopt : std::optional<QString>(city);
    return true;
}
