#pragma once

#include "links/daily_challenge_link.h"
#include "models/progress/progress_records.h"
#include "models/quiz/question.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What the daily challenge card shows for the day.
struct DailyChallengeToday {
    DailyChallengeData data;
    QuestionPtr question;
    // The day the server's challenge is of; none until the server named one.
    std::optional<QString> challengeDate;
    // An offline question from the bank: nothing is sent, no community count.
    bool practice = false;
};

// Loads the player's daily record and, unless today's challenge is done, the
// server's question (from its answer, or from the bank by id) or else the
// day's offline practice question. The bundle sync runs beside the request.
class DailyChallengeLoader {
public:
    explicit DailyChallengeLoader(DailyChallengeLink::Parts parts) : m_parts(std::move(parts)) {}

    // Today's challenge, loaded over `shown`: a step that fails keeps what
    // the steps before it found (the card then offers "Try again"). None
    // once `current` says a newer load took over.
    QCoro::Task<std::optional<DailyChallengeToday>> load(DailyChallengeToday shown,
                                                         std::function<bool()> current) const;

private:
    DailyChallengeLink::Parts m_parts;
};
