/*
 * Appends one string to a single list for each engagement call, so a test can check which asks
 * were shown, accepted or dismissed, and in what order.
 */
#pragma once

#include "services/shell/engagement_gate.h"

#include <QStringList>

// Records the engagement events as "name:ask".
class RecordingEngagementAnalytics : public EngagementAnalytics {
public:
    QCoro::Task<> logEngagementAskShown(QString ask) override
    {
        events << "engagement_ask_shown:" + ask;
        co_return;
    }
    QCoro::Task<> logEngagementAskAccepted(QString ask) override
    {
        events << "engagement_ask_accepted:" + ask;
        co_return;
    }
    QCoro::Task<> logEngagementAskDismissed(QString ask) override
    {
        events << "engagement_ask_dismissed:" + ask;
        co_return;
    }
    // Oldest first, with the three kinds interleaved.
    QStringList events;
};
