#pragma once

#include "screens/home/play_data.h"
#include "screens/quick/quick_run.h"
#include "services/shell/feedback_service.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

// A run of two-option questions that ends at the first wrong answer; the best
// run is kept by the statistics. Runs are numbered so an answer pause of an
// earlier run never touches a newer one.
class SurvivalState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayDataLink *data READ data WRITE setData NOTIFY servicesChanged)
    Q_PROPERTY(FeedbackService *feedback MEMBER m_feedback NOTIFY servicesChanged)
    Q_PROPERTY(AnalyticsLink *analytics MEMBER m_analytics NOTIFY servicesChanged)
    Q_PROPERTY(AppLifecycle *lifecycle MEMBER m_lifecycle NOTIFY servicesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool ended READ ended NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool lastVerdict READ lastVerdict NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(QString questionText READ questionText NOTIFY changed)
    Q_PROPERTY(QStringList options READ options NOTIFY changed)
    Q_PROPERTY(int run READ run NOTIFY changed)
    Q_PROPERTY(int best READ best NOTIFY changed)
    Q_PROPERTY(bool newBest READ newBest NOTIFY changed)
    Q_PROPERTY(bool clearedPool READ clearedPool NOTIFY changed)
public:
    static constexpr int kRunLength = 200;
    static constexpr std::chrono::milliseconds kRightPause{200};
    static constexpr std::chrono::milliseconds kWrongPause{550};

    explicit SurvivalState(QObject *parent = nullptr);
    ~SurvivalState() override;

    PlayDataLink *data() const { return m_link; }
    void setData(PlayDataLink *link);
    void setPlayData(PlayData data) { m_data = std::move(data); }
    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
    void setRandom(std::shared_ptr<RandomSource> random) { m_random = std::move(random); }

    bool loading() const { return m_loading; }
    bool empty() const { return !m_loading && m_questions.isEmpty(); }
    bool ended() const { return m_ended; }
    bool locked() const { return m_locked; }
    bool lastVerdict() const { return m_lastVerdict; }
    int index() const { return m_index; }
    bool hasQuestion() const { return m_index < m_questions.size(); }
    QString questionText() const;
    QStringList options() const;
    int run() const { return m_runLength; }
    int best() const { return int(m_best); }
    bool newBest() const { return m_newBest; }
    bool clearedPool() const { return !m_questions.isEmpty() && m_index >= m_questions.size(); }
    int runNumber() const { return m_runNumber; }
    const QList<QuestionPtr> &questions() const { return m_questions; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void restart();
    Q_INVOKABLE void answer(int questionIndex, int option);
    Q_INVOKABLE void noteShown(int questionIndex);
    Q_INVOKABLE void leave();

    QCoro::Task<> _loadAndStart();
    QCoro::Task<> _endRun();

signals:
    void servicesChanged();
    void changed();

private:
    QCoro::Task<> _pauseThenGoOn(int runNumber, bool right);
    void _prepareCurrent();
    void _endRunGuarded();

    QPointer<PlayDataLink> m_link;
    std::optional<PlayData> m_data;
    QPointer<FeedbackService> m_feedback;
    QPointer<AnalyticsLink> m_analytics;
    QPointer<AppLifecycle> m_lifecycle;
    std::shared_ptr<Clock> m_clock = Clock::system();
    std::shared_ptr<RandomSource> m_random = RandomSource::secure();
    std::shared_ptr<QuizAnalyticsJourney> m_journey;

    QList<QuestionPtr> m_questions;
    int m_runNumber = 0;
    int m_index = 0;
    int m_runLength = 0;
    qint64 m_best = 0;
    bool m_newBest = false;
    bool m_loading = true;
    bool m_ended = false;
    bool m_locked = false;
    bool m_lastVerdict = false;
    qint64 m_runStartedAt = 0; // monotonic ms
};
