#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "services/analytics/analytics_link.h"
#include "services/share/share_card_service.h"
#include "services/shell/engagement_gate.h"
#include "services/shell/feedback_service.h"

// The end of a classic quiz: the score, its medal band and phrase, the
// player's title with this round's news, the share and home actions. The
// news is taken from the statistics provider once, when the page starts,
// and kept for every later layout, so a resize neither drops the pills nor
// logs their events twice.
class SummaryScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuizProvider *quizProvider MEMBER m_quizProvider NOTIFY servicesChanged)
    Q_PROPERTY(StatsProvider *statsProvider MEMBER m_statsProvider NOTIFY servicesChanged)
    Q_PROPERTY(FeedbackService *feedback MEMBER m_feedback NOTIFY servicesChanged)
    Q_PROPERTY(AnalyticsLink *analytics MEMBER m_analytics NOTIFY servicesChanged)
    Q_PROPERTY(ShareCardService *shareCards MEMBER m_shareCards NOTIFY servicesChanged)
    Q_PROPERTY(EngagementGate *engagement MEMBER m_engagement NOTIFY servicesChanged)

    Q_PROPERTY(int score READ score NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int percent READ percent NOTIFY changed)
    Q_PROPERTY(bool perfect READ perfect NOTIFY changed)
    Q_PROPERTY(QString medal READ medal NOTIFY changed)
    Q_PROPERTY(QColor medalColor READ medalColor NOTIFY changed)
    Q_PROPERTY(QString phrase READ phrase NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool sharing READ sharing NOTIFY changed)
    Q_PROPERTY(bool isPositivePeak READ isPositivePeak NOTIFY changed)
    Q_PROPERTY(Cue celebrationCue READ celebrationCue NOTIFY changed)
    Q_PROPERTY(QString previousTitle READ previousTitle NOTIFY changed)
    Q_PROPERTY(bool rankUp READ rankUp NOTIFY changed)
    Q_PROPERTY(QStringList badges READ badges NOTIFY changed)
    Q_PROPERTY(QVariantList milestones READ milestones NOTIFY changed)

public:
    enum Cue { None, RankUp, Perfect, BadgeUnlock };
    Q_ENUM(Cue)

    explicit SummaryScreenState(QObject *parent = nullptr);

    struct Band {
        QString medal;
        QColor color;
        QString phrase;
    };
    static Band bandFor(int percent);

    int score() const;
    int total() const;
    int percent() const;
    bool perfect() const { return total() > 0 && score() == total(); }
    QString medal() const { return bandFor(percent()).medal; }
    QColor medalColor() const { return bandFor(percent()).color; }
    QString phrase() const { return bandFor(percent()).phrase; }
    QString title() const;
    bool sharing() const { return m_sharing; }
    bool isPositivePeak() const { return _isPositivePeak; }
    Cue celebrationCue() const { return _celebrationCue; }
    QString previousTitle() const { return m_previousTitle; }
    bool rankUp() const { return m_rankUp; }
    QStringList badges() const { return m_badges; }
    QVariantList milestones() const { return m_milestones; }

    // Notes the cue and the peak, then takes the round's news; once per page.
    Q_INVOKABLE void start();
    // After the first frame: offers the engagement gate its one chance and plays the cue.
    Q_INVOKABLE void firstFrameShown(QObject *page);
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void copyScoreText();
    Q_INVOKABLE void shareScoreCard();
    // The score text with one mark per answered question.
    QString scoreText() const;

signals:
    void servicesChanged();
    void changed();
    void closeRequested();
    void snackRequested(const QString &message, int durationMs);

private:
    QCoro::Task<> _shareImage();
    void _takeNews();
    int _streak() const;

    QPointer<QuizProvider> m_quizProvider;
    QPointer<StatsProvider> m_statsProvider;
    QPointer<FeedbackService> m_feedback;
    QPointer<AnalyticsLink> m_analytics;
    QPointer<ShareCardService> m_shareCards;
    QPointer<EngagementGate> m_engagement;

    bool m_started = false;
    bool m_celebrated = false;
    bool m_sharing = false;
    bool _isPositivePeak = false;
    Cue _celebrationCue = None;
    bool m_rankUp = false;
    QString m_previousTitle;
    QStringList m_badges;
    QVariantList m_milestones;
};
