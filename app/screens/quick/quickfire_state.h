#pragma once

#include "screens/home/play_data.h"
#include "screens/quick/quick_run.h"
#include "services/shell/feedback_service.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <qqmlregistration.h>

// A 30-second run of two-option questions. Every run has its own number, so a
// tick or an answer pause of an earlier run never touches a newer one.
class QuickfireState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayDataLink *data READ data WRITE setData NOTIFY servicesChanged)
    Q_PROPERTY(FeedbackService *feedback MEMBER m_feedback NOTIFY servicesChanged)
    Q_PROPERTY(AnalyticsLink *analytics MEMBER m_analytics NOTIFY servicesChanged)
    Q_PROPERTY(AppLifecycle *lifecycle MEMBER m_lifecycle NOTIFY servicesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool lastVerdict READ lastVerdict NOTIFY changed)
    Q_PROPERTY(bool hasQuestion READ hasQuestion NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(QString questionText READ questionText NOTIFY changed)
    Q_PROPERTY(QStringList options READ options NOTIFY changed)
    Q_PROPERTY(int score READ score NOTIFY changed)
    Q_PROPERTY(int answered READ answered NOTIFY changed)
    Q_PROPERTY(QString accuracyText READ accuracyText NOTIFY changed)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY timeChanged)
    Q_PROPERTY(bool countdownWarning READ countdownWarning NOTIFY timeChanged)
public:
    static constexpr int kRunLength = 30;
    static constexpr std::chrono::milliseconds kRunTime{30000};
    static constexpr std::chrono::milliseconds kTick{100};
    static constexpr std::chrono::milliseconds kPause{200};

    explicit QuickfireState(QObject *parent = nullptr);
    ~QuickfireState() override;

    PlayDataLink *data() const { return m_link; }
    void setData(PlayDataLink *link);
    void setPlayData(PlayData data) { m_data = std::move(data); }
    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
    void setRandom(std::shared_ptr<RandomSource> random) { m_random = std::move(random); }

    bool loading() const { return m_loading; }
    bool finished() const { return m_finished; }
    bool locked() const { return m_locked; }
    bool lastVerdict() const { return m_lastVerdict; }
    bool hasQuestion() const { return m_index < m_questions.size(); }
    int index() const { return m_index; }
    QString questionText() const;
    QStringList options() const;
    int score() const { return m_score; }
    int answered() const { return m_answered; }
    QString accuracyText() const { return QuickRun::accuracyText(m_score, m_answered); }
    std::chrono::milliseconds timeLeft() const { return m_timeLeft; }
    QString countdownText() const { return QuickRun::countdownText(m_timeLeft); }
    bool countdownWarning() const { return QuickRun::countdownWarning(m_timeLeft); }
    int runNumber() const { return m_run; }
    const QList<QuestionPtr> &questions() const { return m_questions; }
    bool timerActive() const { return m_timer.isActive(); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void playAgain();
    Q_INVOKABLE void answer(int questionIndex, int option);
    // After the playing page showed the current question.
    Q_INVOKABLE void noteShown(int questionIndex);
    // The page was popped.
    Q_INVOKABLE void leave();

    QCoro::Task<> _loadAndStart();
    void _tick();
    void _finishRound();

signals:
    void servicesChanged();
    void changed();
    void timeChanged();

private:
    QCoro::Task<> _pauseThenAdvance(int run);
    void _prepareCurrent();

    QPointer<PlayDataLink> m_link;
    std::optional<PlayData> m_data;
    QPointer<FeedbackService> m_feedback;
    QPointer<AnalyticsLink> m_analytics;
    QPointer<AppLifecycle> m_lifecycle;
    std::shared_ptr<Clock> m_clock = Clock::system();
    std::shared_ptr<RandomSource> m_random = RandomSource::secure();
    std::shared_ptr<QuizAnalyticsJourney> m_journey;
    QTimer m_timer;

    QList<QuestionPtr> m_questions;
    int m_run = 0;
    int m_index = 0;
    int m_score = 0;
    int m_answered = 0;
    bool m_loading = true;
    bool m_finished = false;
    bool m_locked = false;
    bool m_lastVerdict = false;
    qint64 m_roundStartedAt = 0; // monotonic ms
    std::chrono::milliseconds m_timeLeft = kRunTime;
};
