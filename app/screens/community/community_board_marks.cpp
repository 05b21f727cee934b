/*
 * Keeps the hidden and folded ids in memory and passes changes on to the events service. Single
 * changes go into memory first and are stored afterwards, so they hold even when storing fails;
 * restoreAll works the other way round and clears memory only after storing went through for every
 * id.
 */
#include "screens/community/community_board_marks.h"

#include "services/community/events_service.h"
#include "utils/guarded_start.h"

CommunityBoardMarks::CommunityBoardMarks(EventsService *events) : m_events(events) {}

void CommunityBoardMarks::read()
{
    if (!m_events)
        return;
    m_hidden = m_events->dismissedEventIds();
    m_collapsed = m_events->collapsedEventIds();
}

void CommunityBoardMarks::setCollapsed(const QString &id, bool collapsed)
{
    if (collapsed)
        m_collapsed.insert(id);
    else
        m_collapsed.remove(id);
    if (EventsService *events = m_events)
        runGuarded("community collapse", [&] { events->setCollapsed(id, collapsed); });
}

bool CommunityBoardMarks::hide(const QString &id)
{
    m_hidden.insert(id);
    EventsService *events = m_events;
    return events && runGuarded("community hide", [&] { events->setDismissed(id, true); });
}

void CommunityBoardMarks::unhide(const QString &id)
{
    m_hidden.remove(id);
    if (EventsService *events = m_events)
        runGuarded("community unhide", [&] { events->setDismissed(id, false); });
}

bool CommunityBoardMarks::restoreAll()
{
    EventsService *events = m_events;
    if (!events)
        return false;
    // A failure leaves m_hidden whole, so the next call goes through all ids again, including
    // those already stored.
    for (const QString &id : QSet<QString>(m_hidden)) {
        if (!runGuarded("community restore", [&] { events->setDismissed(id, false); }))
            return false;
    }
    m_hidden.clear();
    return true;
}
