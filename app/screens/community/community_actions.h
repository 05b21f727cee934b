#pragma once

#include "models/community/community_board.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class CommunityLink;
class TabControllerService;

// Where the tab's buttons lead: an announcement's action to a tab or to the
// system browser, and the invitation to the Daily tab.
class CommunityActions : public QObject {
    Q_OBJECT
public:
    // `community` is null in a build without the board: no link opens.
    CommunityActions(TabControllerService *tabs, CommunityLink *community, QObject *parent = nullptr);

    // Follows an announcement-type item's action: "/daily" to the Daily
    // tab, another route home, a link to the browser. False only when a
    // link could not open.
    QCoro::Task<bool> follow(CommunityEvent event);
    void openDaily();

private:
    QPointer<TabControllerService> m_tabs;
    QPointer<CommunityLink> m_community;
};
