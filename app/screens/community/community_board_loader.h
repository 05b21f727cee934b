#pragma once

#include "models/community/community_board.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class CommunityLink;
class EventsService;

// Loads the community board. Every load takes a ticket; an answer whose
// ticket is no longer the newest (a newer load, a vote that changed the
// board, another user) is dropped. What the player stored for the board is
// read before the first request that gets that far.
class CommunityBoardLoader : public QObject {
    Q_OBJECT
public:
    struct Answer {
        // False: overtaken; the answer changes nothing.
        bool current = false;
        // None: the load failed.
        std::optional<EventsSnapshot> board;
    };

    // `community` is null in a build without the board: every load fails.
    // `readStored` throws when storage fails; that load fails and the next
    // one reads again.
    CommunityBoardLoader(CommunityLink *community, std::function<void()> readStored,
                         QObject *parent = nullptr);

    // A load is under way.
    bool running() const { return m_running > 0; }
    QCoro::Task<Answer> load();
    // Drops the answers of every load under way.
    void invalidate() { ++m_ticket; }
    // From now on a change of the session's user drops every answer under
    // way and reports userChanged.
    void followUser();

signals:
    // A load started while none was under way.
    void busy();
    // The last load under way ended.
    void idle();
    void userChanged();

private:
    void _sessionChanged();

    QPointer<CommunityLink> m_community;
    std::function<void()> m_readStored;
    bool m_storedRead = false;
    bool m_following = false;
    std::optional<QString> m_user;
    qint64 m_ticket = 0;
    int m_running = 0;
};
