/*
 * Runs board loads that may overlap and lets only the newest one deliver. A load takes the next
 * ticket before it waits and compares it afterwards; a newer load, invalidate() or a change of
 * account moves the number on. The running count is separate and drives busy and idle, so an
 * overtaken load still counts as under way until it ends.
 */
#include "screens/community/community_board_loader.h"

#include "links/community_link.h"
#include "services/backend/nakama_service.h"
#include "services/community/events_service.h"
#include "utils/app_error.h"
#include "utils/log.h"

CommunityBoardLoader::CommunityBoardLoader(CommunityLink *community, std::function<void()> readStored,
                                           QObject *parent)
    : QObject(parent), m_community(community), m_readStored(std::move(readStored))
{
}

void CommunityBoardLoader::followUser()
{
    if (m_following || !m_community)
        return;
    // Guards the connect below: a second connection would run _sessionChanged twice for one
    // change.
    m_following = true;
    if (EventsService *events = m_community->events())
        m_user = events->accountIdentity();
    if (NakamaService *session = m_community->session())
        connect(session, &NakamaService::changed, this, &CommunityBoardLoader::_sessionChanged);
}

void CommunityBoardLoader::_sessionChanged()
{
    EventsService *events = m_community ? m_community->events() : nullptr;
    if (!events)
        return;
    const std::optional<QString> user = events->accountIdentity();
    if (user == m_user)
        return;
    m_user = user;
    invalidate();
    emit userChanged();
}

QCoro::Task<CommunityBoardLoader::Answer> CommunityBoardLoader::load()
{
    QPointer<CommunityBoardLoader> self(this);
    QPointer<EventsService> events(m_community ? m_community->events() : nullptr);
    const qint64 ticket = ++m_ticket;
    if (++m_running == 1)
        emit busy();
    // Counts this load out however it ends, while the loader lives.
    struct Running {
        QPointer<CommunityBoardLoader> loader;
        ~Running()
        {
            if (loader && --loader->m_running == 0)
                emit loader->idle();
        }
    } running{self};
    std::optional<EventsSnapshot> board;
    try {
        if (!events)
            throw AppError("No community board in this build.");
        if (!m_storedRead) {
            m_readStored();
            // Set only after the read returned, so a throw leaves it false.
            m_storedRead = true;
        }
        QCoro::Task<std::optional<EventsSnapshot>> loading = events->load();
        board = co_await std::move(loading);
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Community board load failed:" << error.what();
        board.reset();
    }
    // self comes first, since the loader may be destroyed during the wait. If load A holds ticket
    // 1 and B then takes 2, A finds 2 here and answers with current false.
    if (!self || self->m_ticket != ticket)
        co_return Answer{};
    co_return Answer{.current = true, .board = std::move(board)};
}
