#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "links/analytics_link.h"
#include "services/share/share_card_service.h"
#include "services/shell/engagement_gate.h"
#include "services/shell/feedback_service.h"
#include "utils/value_list_model.h"

// A milestone this round reached; `milestoneId` is its stored id.
struct SummaryMilestone {
    Q_GADGET
    Q_PROPERTY(QString milestoneId MEMBER milestoneId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString art MEMBER art)
public:
    QString milestoneId;
    QString name;
    QString description;
    // Asset key of its picture.
    QString art;
    bool operator==(const SummaryMilestone &) const = default;
};

// A badge this round unlocked, by its display name.
struct SummaryBadge {
    Q_GADGET
    Q_PROPERTY(QString badgeName MEMBER badgeName)
    Q_PROPERTY(QString art MEMBER art)
public:
    QString badgeName;
    // Asset key of the unlocked badge's picture.
    QString art;
    bool operator==(const SummaryBadge &) const = default;
};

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

    // The round's result, as the quiz provider holds it.
    Q_PROPERTY(int score READ score NOTIFY scoreChanged)
    Q_PROPERTY(int total READ total NOTIFY scoreChanged)
    Q_PROPERTY(int percent READ percent NOTIFY scoreChanged)
    Q_PROPERTY(bool perfect READ perfect NOTIFY scoreChanged)
    Q_PROPERTY(QString medal READ medal NOTIFY scoreChanged)
    Q_PROPERTY(QColor medalColor READ medalColor NOTIFY scoreChanged)
    Q_PROPERTY(QString phrase READ phrase NOTIFY scoreChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString titleArt READ titleArt NOTIFY titleChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)
    // The round's news, taken once by start().
    Q_PROPERTY(bool isPositivePeak READ isPositivePeak NOTIFY newsChanged)
    Q_PROPERTY(Cue celebrationCue READ celebrationCue NOTIFY newsChanged)
    Q_PROPERTY(QString previousTitle READ previousTitle NOTIFY newsChanged)
    Q_PROPERTY(bool rankUp READ rankUp NOTIFY newsChanged)
    Q_PROPERTY(ValueListModelBase *badges READ badges CONSTANT)
    Q_PROPERTY(ValueListModelBase *milestones READ milestones CONSTANT)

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
    QString titleArt() const;
    bool sharing() const { return m_sharing; }
    bool isPositivePeak() const { return _isPositivePeak; }
    Cue celebrationCue() const { return _celebrationCue; }
    QString previousTitle() const { return m_previousTitle; }
    bool rankUp() const { return m_rankUp; }
    ValueListModel<SummaryBadge> *badges() { return &m_badges; }
    ValueListModel<SummaryMilestone> *milestones() { return &m_milestones; }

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
    void scoreChanged();
    void titleChanged();
    void sharingChanged();
    void newsChanged();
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
    ValueListModel<SummaryBadge> m_badges;
    ValueListModel<SummaryMilestone> m_milestones;
};
