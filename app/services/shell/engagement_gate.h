#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <qqmlregistration.h>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

enum class EngagementAskType { notifPermission, ratePrompt, newsletter };
enum class EngagementAskOutcome { accepted, dismissed, shown };

// "notif_perm", "rate", "newsletter".
QString engagementAskAnalyticsText(EngagementAskType type);

// One-off request to the player, such as a store rating.
class EngagementAsk {
public:
    virtual ~EngagementAsk() = default;
    virtual EngagementAskType type() const = 0;
    // Whether the ask should be made now, given signals that describe the moment.
    virtual QCoro::Task<bool> isEligible(QVariantMap signalMap) = 0;
    // Makes the ask on the given view.
    virtual QCoro::Task<EngagementAskOutcome> show(QPointer<QObject> context) = 0;
};

// Where the gate reports asks; the analytics service implements it.
class EngagementAnalytics {
public:
    virtual ~EngagementAnalytics() = default;
    virtual QCoro::Task<> logEngagementAskShown(QString ask) = 0;
    virtual QCoro::Task<> logEngagementAskAccepted(QString ask) = 0;
    virtual QCoro::Task<> logEngagementAskDismissed(QString ask) = 0;
};

// Makes at most one ask per run, the first eligible one in the order of
// their types. Every failure inside is absorbed.
class EngagementGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    explicit EngagementGate(std::shared_ptr<EngagementAnalytics> analytics, QObject *parent = nullptr);

    // Replaces any ask of the same type.
    void registerAsk(std::shared_ptr<EngagementAsk> ask);
    const std::vector<std::shared_ptr<EngagementAsk>> &asks() const { return m_asks; }
    bool hasFired() const { return m_fired; }

    // The type of the ask that was made, or none. `context` is the view the
    // ask would appear on; once it is gone the ask is not shown.
    QCoro::Task<std::optional<EngagementAskType>> fireOne(QPointer<QObject> context, QVariantMap signalMap);

private:
    std::shared_ptr<EngagementAnalytics> m_analytics;
    std::vector<std::shared_ptr<EngagementAsk>> m_asks;
    bool m_fired = false;
};
