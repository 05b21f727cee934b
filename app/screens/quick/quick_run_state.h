#pragma once

#include "links/play_data.h"
#include "screens/quick/quick_run.h"
#include "services/shell/feedback_service.h"
#include "utils/clock.h"
#include "utils/value_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <chrono>

// An option of the question on screen; the first one and any "true" or "yes"
// get the positive style.
struct QuickOption {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool positive MEMBER positive)
public:
    QString text;
    bool positive = false;
    bool operator==(const QuickOption &) const = default;
};

// What the quick-fire and survival runs share: two-option questions drawn
// from the play data, shuffled, answered one at a time with a short pause
// while the verdict shows. Every run has its own number, so a pause or a
// load of an earlier run never touches a newer one. The play data brings the
// clock and the random source the run uses; without them there is no run.
class QuickRunState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(PlayDataLink *data READ data WRITE setData NOTIFY servicesChanged)
    Q_PROPERTY(FeedbackService *feedback MEMBER m_feedback NOTIFY servicesChanged)
    Q_PROPERTY(AnalyticsLink *analytics MEMBER m_analytics NOTIFY servicesChanged)
    Q_PROPERTY(AppLifecycle *lifecycle MEMBER m_lifecycle NOTIFY servicesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY phaseChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockChanged)
    Q_PROPERTY(bool lastVerdict READ lastVerdict NOTIFY lockChanged)
    Q_PROPERTY(bool hasQuestion READ hasQuestion NOTIFY questionChanged)
    Q_PROPERTY(int index READ index NOTIFY questionChanged)
    Q_PROPERTY(QString questionText READ questionText NOTIFY questionChanged)
    // The current question's options (QuickOption).
    Q_PROPERTY(ValueListModelBase *options READ optionsModel CONSTANT)
public:
    explicit QuickRunState(QObject *parent = nullptr);
    ~QuickRunState() override;

    PlayDataLink *data() const { return m_link; }
    void setData(PlayDataLink *link);
    void setPlayData(PlayData data) { m_data = std::move(data); }

    bool loading() const { return m_loading; }
    bool locked() const { return m_locked; }
    bool lastVerdict() const { return m_lastVerdict; }
    bool hasQuestion() const { return m_index < m_questions.size(); }
    int index() const { return m_index; }
    QString questionText() const;
    ValueListModelBase *optionsModel() { return &m_options; }
    const QList<QuickOption> &options() const { return m_options.items(); }
    int runNumber() const { return m_run; }
    const QList<QuestionPtr> &questions() const { return m_questions; }

    Q_INVOKABLE void start();
    // A tap on `option` of the question at `questionIndex`; ignored unless it is the one open.
    Q_INVOKABLE void answer(int questionIndex, int option);
    // After the playing page showed the current question.
    Q_INVOKABLE void noteShown(int questionIndex);
    // The page was popped.
    Q_INVOKABLE virtual void leave();

signals:
    void servicesChanged();
    // Loading, the end of a run and what the end shows.
    void phaseChanged();
    // Another question is up (or none): emitted once the new one is open.
    void questionChanged();
    // `locked` and `lastVerdict`.
    void lockChanged();

protected:
    // "quickfire" or "survival".
    virtual QString quizType() const = 0;
    virtual int runLength() const = 0;
    // The run is over: no more answers or advances.
    virtual bool over() const = 0;
    virtual std::chrono::milliseconds pauseAfter(bool right) const = 0;
    // Loads whatever else the mode needs before the run starts (its run still current or not).
    virtual QCoro::Task<> loadExtras(const PlayData &) { co_return; }
    // The questions are in place and the clock reading taken.
    virtual void runStarted() {}
    // An answer was taken (and locked) for the current question.
    virtual void counted(bool right) = 0;
    // The verdict's pause ended within the same run.
    virtual void pauseEnded(bool right) = 0;

    // Opens the next question; true when there is none left.
    bool advance();
    // Back to the first question, for a new run.
    void resetRun(bool loading);
    // The verdict is no longer shown.
    void unlock();
    // A new run number: whatever the old run still had pending is dropped.
    void bumpRun() { ++m_run; }
    void reshuffle();
    qint64 nowMs() const { return m_clock ? m_clock->monotonicMs() : 0; }
    qint64 startedAt() const { return m_startedAt; }
    void setStartedAt(qint64 ms) { m_startedAt = ms; }
    const std::optional<PlayData> &playData() const { return m_data; }
    AnalyticsServicePtr analyticsService() const;
    void newJourney();
    const std::shared_ptr<QuizAnalyticsJourney> &journey() const { return m_journey; }

private:
    friend class QuickRunProbe;
    QCoro::Task<> _loadAndStart();
    QCoro::Task<> _pauseThenGoOn(int run, bool right);
    void _prepareCurrent();
    void showQuestion();

    QPointer<PlayDataLink> m_link;
    std::optional<PlayData> m_data;
    QPointer<FeedbackService> m_feedback;
    QPointer<AnalyticsLink> m_analytics;
    QPointer<AppLifecycle> m_lifecycle;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<RandomSource> m_random;
    std::shared_ptr<QuizAnalyticsJourney> m_journey;
    ValueListModel<QuickOption> m_options;

    QList<QuestionPtr> m_questions;
    int m_run = 0;
    int m_index = 0;
    bool m_loading = true;
    bool m_locked = false;
    bool m_lastVerdict = false;
    qint64 m_startedAt = 0; // monotonic ms
};
