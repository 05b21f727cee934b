/*
 * Turns an announcement's action into navigation: a route switches tabs, a link is opened through
 * the community link. A payload with no action, or one that does not parse, counts as handled, so
 * false is left for links that did not open.
 */
#include "screens/community/community_actions.h"

#include "links/community_link.h"
#include "services/shell/tab_controller_service.h"

CommunityActions::CommunityActions(TabControllerService *tabs, CommunityLink *community, QObject *parent)
    : QObject(parent), m_tabs(tabs), m_community(community)
{
}

QCoro::Task<bool> CommunityActions::follow(CommunityEvent event)
{
    const auto found = event.payload.find("action");
    if (found == event.payload.end())
        co_return true;
    const auto action = CommunityAction::tryParse(*found);
    if (!action)
        co_return true;
    // A route wins over a url: when an action has both, the url is ignored.
    if (action->route) {
        m_tabs->goTo(*action->route == QLatin1String("/daily") ? TabIndex::daily : TabIndex::home);
        co_return true;
    }
    if (!action->url)
        co_return true;
    QPointer<CommunityLink> community(m_community);
    if (!community)
        co_return false;
    QCoro::Task<bool> opening = community->openLink(action->url->toString());
    co_return co_await std::move(opening);
}

void CommunityActions::openDaily()
{
    m_tabs->goTo(TabIndex::daily);
}
