#pragma once

#include "models/progress/progress_records.h"
#include "providers/stats_provider.h"
#include "services/shell/feedback_service.h"

#include <QPointer>
#include <QString>

// The notice that a streak freeze kept the player's streak: shown once, with
// its cue, when the home screen opens; taking it tells the statistics it was
// shown.
class FreezeNotice {
public:
    FreezeNotice(StatsProvider *stats, FeedbackService *feedback) : m_stats(stats), m_feedback(feedback) {}

    // The notice for `streak`; empty when no freeze is pending.
    static QString textFor(const StreakData &streak);

    // Plays the freeze cue and returns the notice once; empty when none.
    QString take();

private:
    QPointer<StatsProvider> m_stats;
    QPointer<FeedbackService> m_feedback;
};
