#pragma once

#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "screens/quiz/attempt_ref.h"
#include "links/analytics_link.h"
#include "services/analytics/question_analytics.h"
#include "services/platform/app_lifecycle.h"
#include "services/shell/feedback_service.h"
#include "services/shell/onboarding_service.h"
#include "links/clock_link.h"
#include "links/random_link.h"
#include "models/quiz/question_outcome.h"
#include "widgets/question/question_ref.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

// The classic quiz page: one question at a time from the quiz provider, the
// right-or-wrong cue, the explanation sheet after each answer, leaving, and
// the end of the quiz (save, statistics, the first quiz's onboarding).
class QuizScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuizProvider *quizProvider READ quizProvider WRITE setQuizProvider NOTIFY servicesChanged)
    Q_PROPERTY(FeedbackService *feedback MEMBER m_feedback NOTIFY servicesChanged)
    Q_PROPERTY(AnalyticsLink *analytics MEMBER m_analytics NOTIFY servicesChanged)
    Q_PROPERTY(StatsProvider *statsProvider MEMBER m_statsProvider NOTIFY servicesChanged)
    Q_PROPERTY(OnboardingService *onboarding MEMBER m_onboarding NOTIFY servicesChanged)
    Q_PROPERTY(AppLifecycle *lifecycle READ lifecycle WRITE setLifecycle NOTIFY servicesChanged)
    // The pause between an answer and its explanation, and after a resume.
    Q_PROPERTY(int feedbackDelayMs MEMBER m_feedbackDelayMs NOTIFY servicesChanged)
    Q_PROPERTY(int resumeDelayMs MEMBER m_resumeDelayMs NOTIFY servicesChanged)

    // The quiz's start time and duration; the page's creator gives it.
    Q_PROPERTY(ClockLink *clock READ clock WRITE setClock NOTIFY servicesChanged)
    // Handed on to the question view's shuffles.
    Q_PROPERTY(RandomLink *random MEMBER m_random NOTIFY servicesChanged)

    Q_PROPERTY(Page page READ page NOTIFY pageChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QuestionRef question READ question NOTIFY questionChanged)
    // "3 / 10".
    Q_PROPERTY(QString positionText READ positionText NOTIFY questionChanged)
    // The same as numbers, for the progress bar's value: 3 of 10.
    Q_PROPERTY(int position READ position NOTIFY questionChanged)
    Q_PROPERTY(int total READ total NOTIFY questionChanged)
    Q_PROPERTY(double progress READ progress NOTIFY questionChanged)
    // The sheet's continue label: "Go to Home" on the first quiz's last question, else empty.
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY questionChanged)
    Q_PROPERTY(bool answered READ answered NOTIFY answerChanged)
    Q_PROPERTY(bool isCorrect READ isCorrect NOTIFY answerChanged)
    Q_PROPERTY(QVariant selectedAnswer READ selectedAnswer NOTIFY answerChanged)
    Q_PROPERTY(AttemptRef attempt READ attempt NOTIFY attemptChanged)
    Q_PROPERTY(bool explanationOpen READ explanationOpen NOTIFY sheetChanged)
    Q_PROPERTY(bool feedbackPending READ feedbackPending NOTIFY sheetChanged)
    Q_PROPERTY(bool showsTapToContinue READ showsTapToContinue NOTIFY sheetChanged)
public:
    enum Page { Loading, Error, Playing };
    Q_ENUM(Page)

    explicit QuizScreenState(QObject *parent = nullptr);
    ~QuizScreenState() override;

    QuizProvider *quizProvider() const { return m_provider; }
    void setQuizProvider(QuizProvider *provider);
    AppLifecycle *lifecycle() const { return m_lifecycle; }
    void setLifecycle(AppLifecycle *lifecycle);
    ClockLink *clock() const { return m_clockLink; }
    // The quiz's duration is measured from when the clock is given (the page's creation).
    void setClock(ClockLink *clock);

    Page page() const;
    QString errorText() const;
    QuestionRef question() const;
    QString positionText() const;
    int position() const;
    int total() const;
    double progress() const;
    bool answered() const;
    bool isCorrect() const;
    QVariant selectedAnswer() const;
    bool explanationOpen() const { return m_explanationOpen; }
    bool feedbackPending() const { return m_feedbackPending; }
    bool showsTapToContinue() const;
    QString nextLabel() const;
    AttemptRef attempt() const;
    const std::shared_ptr<QuizAnalyticsJourney> &journey() const { return m_journey; }
    bool advancing() const { return m_advancing; }

    // An answer reported by the question view showing `question`.
    Q_INVOKABLE void reportOutcome(const QuestionRef &question, const QuestionOutcome &outcome);
    // "Tap to continue": the explanation again.
    Q_INVOKABLE void showExplanation() { _showExplanation(); }
    // The sheet closed, by whatever means.
    Q_INVOKABLE void sheetClosed();
    // The sheet's continue action.
    Q_INVOKABLE void continueFromSheet();
    // The "Leave quiz" button.
    Q_INVOKABLE void leave();
    // The page left the navigator, by any pop (the system back action too).
    Q_INVOKABLE void popped();

    // The analytics journey's stopwatch (tests pass their own).
    MonotonicMicros monotonic = systemMonotonicMicros();

signals:
    void servicesChanged();
    void pageChanged();
    void errorChanged();
    void questionChanged();
    void answerChanged();
    void attemptChanged();
    void sheetChanged();
    // For the page: open or close the explanation sheet, leave.
    void explanationRequested();
    void closeSheetRequested();
    void popRequested();
    void popToRootRequested();
    // The finished quiz stays in the provider; the summary page takes this one's place.
    void summaryRequested();

private:
    // What the page shows, as last announced: publish() compares against it
    // and emits only the groups that moved.
    struct Shown {
        Page page = Loading;
        QString errorText;
        QuestionRef question;
        QString positionText;
        double progress = 0;
        QString nextLabel;
        bool answered = false;
        bool isCorrect = false;
        QVariant selectedAnswer;
        AttemptRef attempt;
        bool explanationOpen = false;
        bool feedbackPending = false;
        bool showsTapToContinue = false;
    };

    bool _recordAnswer(const QuestionPtr &question, const QuestionOutcome &outcome);
    void _runFeedbackAndExplanation(bool correct);
    // The explanation: after the pause, on "Tap to continue" and after a resume.
    void _showExplanation();
    QCoro::Task<> _advanceQuiz();

    std::shared_ptr<QuizState> quiz() const;
    Shown shown() const;
    void publish();
    void watchQuiz();
    bool mounted() const { return !m_gone; }
    QuizAnalyticsJourney *_journey();
    void onProviderChanged();
    void onLifecycle(AppLifecycleState state);
    void resetProvider();

    QPointer<QuizProvider> m_provider;
    QPointer<FeedbackService> m_feedback;
    QPointer<AnalyticsLink> m_analytics;
    QPointer<StatsProvider> m_statsProvider;
    QPointer<OnboardingService> m_onboarding;
    QPointer<AppLifecycle> m_lifecycle;
    QPointer<RandomLink> m_random;
    int m_feedbackDelayMs = 800;
    int m_resumeDelayMs = 300;

    bool m_explanationOpen = false;
    bool m_feedbackPending = false;
    bool m_advancing = false;
    // The quiz is over and the page is on its way out.
    bool m_ended = false;
    bool m_gone = false;
    bool m_handedToSummary = false;
    QPointer<ClockLink> m_clockLink;
    std::shared_ptr<Clock> m_clock;
    QDateTime m_startedAt;
    QPointer<QuizState> m_watchedQuiz;
    Shown m_shown;
    std::optional<int> m_lastPreparedIndex;
    std::shared_ptr<QuizAnalyticsJourney> m_journey;
};
