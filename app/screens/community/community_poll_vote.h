#pragma once

#include "models/community/community_board.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class EventsService;

// A vote on a board poll: sent through the events service, one at a time
// per poll, and counted only when the server's answer confirms it.
class CommunityPollVote : public QObject {
    Q_OBJECT
public:
    explicit CommunityPollVote(QObject *parent = nullptr);

    // Polls with a vote in flight.
    const QSet<QString> &voting() const { return m_voting; }
    bool isVoting(const QString &pollId) const { return m_voting.contains(pollId); }

    // The poll as the server now has it, or none when the vote was not
    // confirmed (a failure, no board in this build: `events` null). The
    // poll counts as voting from the call until the answer; the caller
    // sends no second vote on it meanwhile.
    QCoro::Task<std::optional<CommunityEvent>> vote(EventsService *events, QString pollId, int option);

    // The poll an answer confirms: it names the poll, passes a poll's rules
    // and holds `option` as the player's vote.
    static std::optional<CommunityEvent> confirmed(const std::optional<Json> &answer, const QString &pollId,
                                                   int option);

signals:
    void votingChanged();

private:
    QSet<QString> m_voting;
};
