/*
 * Sends a poll vote, marks the poll as in flight while it waits, and hands back the poll only if
 * confirmed() accepts the answer.
 */
#include "screens/community/community_poll_vote.h"

#include "services/community/events_service.h"
#include "utils/log.h"

#include <QPointer>

CommunityPollVote::CommunityPollVote(QObject *parent) : QObject(parent) {}

QCoro::Task<std::optional<CommunityEvent>> CommunityPollVote::vote(EventsService *events, QString pollId, int option)
{
    QPointer<CommunityPollVote> self(this);
    QPointer<EventsService> service(events);
    m_voting.insert(pollId);
    emit votingChanged();
    std::optional<Json> answer;
    // Without a service `answer` stays empty, which confirmed() rejects, so the caller gets none.
    if (service) {
        QCoro::Task<std::optional<Json>> voting = service->vote(pollId, option);
        answer = co_await std::move(voting);
    }
    // The object may be destroyed during the wait, so no member is touched before this check.
    if (!self)
        co_return std::nullopt;
    std::optional<CommunityEvent> poll = confirmed(answer, pollId, option);
    m_voting.remove(pollId);
    emit votingChanged();
    co_return poll;
}

std::optional<CommunityEvent> CommunityPollVote::confirmed(const std::optional<Json> &answer, const QString &pollId,
                                                           int option)
{
    try {
        if (!answer || !answer->is_object())
            return std::nullopt;
        const auto id = answer->find("poll_id");
        if (id == answer->end() || !id->is_string() || QString::fromStdString(id->get<std::string>()) != pollId)
            return std::nullopt;
        // The answer is only a payload; wrapping it as a poll event puts it through tryParse's own
        // checks.
        std::optional<CommunityEvent> poll
            = CommunityEvent::tryParse(Json{{"kind", "poll"}, {"event_id", pollId.toStdString()}, {"payload", *answer}});
        if (!poll)
            return std::nullopt;
        const auto vote = poll->payload.find("your_vote");
        // Compared as 64-bit so a large number cannot wrap to a match: for option 2, 2 passes,
        // while 1 or the text "2" gives none.
        if (vote == poll->payload.end() || !json_util::isInteger(*vote) || vote->get<qint64>() != qint64(option))
            return std::nullopt;
        return poll;
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Community vote could not be applied:" << error.what();
    }
    return std::nullopt;
}
