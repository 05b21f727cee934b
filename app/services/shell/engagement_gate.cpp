/*
 * Holds a sorted list of asks and makes the first one that reports itself eligible. fireOne()
 * walks a copy of the list, marks the gate as fired, logs that the ask is shown, shows it and logs
 * the outcome. The fired flag is shared by overlapping calls and is not reset here. Exceptions
 * from asks and analytics end inside fireOne().
 */
#include "services/shell/engagement_gate.h"

#include "utils/log.h"

#include <algorithm>

QString engagementAskAnalyticsText(EngagementAskType type)
{
    switch (type) {
    case EngagementAskType::notifPermission:
        return QStringLiteral("notif_perm");
    case EngagementAskType::ratePrompt:
        return QStringLiteral("rate");
    case EngagementAskType::newsletter:
        break;
    }
    return QStringLiteral("newsletter");
}

EngagementGate::EngagementGate(std::shared_ptr<EngagementAnalytics> analytics, QObject *parent)
    : QObject(parent), m_analytics(std::move(analytics))
{
}

void EngagementGate::registerAsk(std::shared_ptr<EngagementAsk> ask)
{
    const EngagementAskType type = ask->type();
    // Keeps at most one ask per type, so the sort below has no ties.
    std::erase_if(m_asks, [type](const auto &existing) { return existing->type() == type; });
    m_asks.push_back(std::move(ask));
    // The enum's declaration order is the priority: notifPermission is tried before ratePrompt,
    // and newsletter last.
    std::stable_sort(m_asks.begin(), m_asks.end(), [](const auto &a, const auto &b) {
        return static_cast<int>(a->type()) < static_cast<int>(b->type());
    });
}

QCoro::Task<std::optional<EngagementAskType>> EngagementGate::fireOne(QPointer<QObject> context, QVariantMap signalMap)
{
    if (m_fired)
        co_return std::nullopt;
    // The gate can be destroyed while an ask decides, so members are touched after that wait only
    // once this pointer is checked.
    QPointer<EngagementGate> self(this);
    const auto asks = m_asks; // registration may change while we wait
    std::shared_ptr<EngagementAsk> chosen;
    for (const auto &ask : asks) {
        bool eligible = false;
        try {
            eligible = co_await ask->isEligible(signalMap);
        } catch (const std::exception &error) {
            // A throwing ask counts as not eligible, and the loop goes on to the next.
            qCDebug(lcShell) << "Engagement ask could not decide:" << error.what();
        }
        if (!self)
            co_return std::nullopt;
        if (eligible) {
            chosen = ask;
            break;
        }
    }
    // Another fireOne may have made its ask while this one was deciding.
    if (!chosen || m_fired)
        co_return std::nullopt;
    // Set before the next wait, so no second call can pass the check above; it stays set even if
    // showing fails.
    m_fired = true;
    const EngagementAskType type = chosen->type();
    const QString text = engagementAskAnalyticsText(type);
    // From here on only locals are used, since the gate may go away during the remaining waits.
    auto analytics = m_analytics;
    if (analytics) {
        try {
            co_await analytics->logEngagementAskShown(text);
        } catch (const std::exception &) {
        }
    }
    // The ask has already been logged as shown and uses up the run, so its type is still returned.
    if (!context)
        co_return type;
    EngagementAskOutcome outcome = EngagementAskOutcome::dismissed;
    try {
        outcome = co_await chosen->show(context);
    } catch (const std::exception &error) {
        qCDebug(lcShell) << "Engagement ask failed:" << error.what();
        outcome = EngagementAskOutcome::dismissed;
    }
    // The outcome `shown` matches neither branch and logs nothing more.
    if (analytics) {
        try {
            if (outcome == EngagementAskOutcome::accepted)
                co_await analytics->logEngagementAskAccepted(text);
            else if (outcome == EngagementAskOutcome::dismissed)
                co_await analytics->logEngagementAskDismissed(text);
        } catch (const std::exception &) {
        }
    }
    co_return type;
}
