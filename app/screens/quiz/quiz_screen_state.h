#pragma once

#include "links/clock_link.h"
#include "links/random_link.h"
#include "screens/quiz/quiz_readout.h"
#include "screens/quiz/round_finisher.h"
#include "screens/quiz/round_journey.h"
#include "utils/engine_services.h"

#include <QCoro/QCoroTask>
#include <qqmlregistration.h>

struct QuizScreenDeps {
    QPointer<QuizProvider> quizProvider;
    QPointer<FeedbackService> feedback;
    QPointer<StatsProvider> statsProvider;
    QPointer<OnboardingService> onboarding;
    QPointer<AppLifecycle> lifecycle;
    // The quiz's duration and the journey's stopwatch.
    QPointer<ClockLink> clock;
    // Handed on to the question view's shuffles.
    QPointer<RandomLink> random;
    // None in a build without analytics.
    QPointer<AnalyticsLink> analytics;
};

// The classic quiz page: one question at a time from the quiz provider, the
// right-or-wrong cue, the explanation sheet after each answer, and leaving.
// The end of the round is its finisher's; the page only follows where it leads.
class QuizScreenState : public QObject, public ResolvedFromEngine<QuizScreenState, QuizScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The pause between an answer and its explanation, and after a resume.
    Q_PROPERTY(int feedbackDelayMs MEMBER m_feedbackDelayMs NOTIFY delaysChanged)
    Q_PROPERTY(int resumeDelayMs MEMBER m_resumeDelayMs NOTIFY delaysChanged)
    // What the question view is handed.
    Q_PROPERTY(FeedbackService *feedback READ feedback CONSTANT)
    Q_PROPERTY(RandomLink *random READ random CONSTANT)
    // Right answers in a row, for the verdict badge and the sheet's headline.
    Q_PROPERTY(int correctStreak READ correctStreak NOTIFY correctStreakChanged)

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
    // The round its finisher handed on, once the summary is asked for.
    Q_PROPERTY(FinishedRound finishedRound READ finishedRound NOTIFY summaryRequested)
public:
    enum Page { Loading = QuizReadout::Loading, Error = QuizReadout::Error, Playing = QuizReadout::Playing };
    Q_ENUM(Page)

    explicit QuizScreenState(QObject *parent = nullptr);
    ~QuizScreenState() override;

    static QuizScreenDeps resolveDeps(ServiceLocator &services);
    // The quiz's duration is measured from here (the page's creation).
    void takeDeps();

    FeedbackService *feedback() const { return deps().feedback; }
    RandomLink *random() const { return deps().random; }
    int correctStreak() const { return deps().feedback->correctStreak(); }
    Page page() const { return Page(m_readout.page()); }
    QString errorText() const { return m_readout.errorText(); }
    QuestionRef question() const { return m_readout.question(); }
    QString positionText() const { return m_readout.positionText(); }
    int position() const { return m_readout.position(); }
    int total() const { return m_readout.total(); }
    double progress() const { return m_readout.progress(); }
    bool answered() const { return m_readout.answered(); }
    bool isCorrect() const { return m_readout.isCorrect(); }
    QVariant selectedAnswer() const { return m_readout.selectedAnswer(); }
    bool explanationOpen() const { return m_explanationOpen; }
    bool feedbackPending() const { return m_feedbackPending; }
    bool showsTapToContinue() const;
    QString nextLabel() const { return m_readout.nextLabel(); }
    AttemptRef attempt() const { return m_journey ? m_journey->attempt() : AttemptRef(); }
    FinishedRound finishedRound() const { return m_finishedRound; }
    std::shared_ptr<QuizAnalyticsJourney> journey() const { return m_journey ? m_journey->journey() : nullptr; }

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

signals:
    void delaysChanged();
    void correctStreakChanged();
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
    // The finished quiz stays in the provider; the summary page takes this
    // one's place and shows `finishedRound`.
    void summaryRequested();

private:
    bool _recordAnswer(const QuestionPtr &question, const QuestionOutcome &outcome);
    void _runFeedbackAndExplanation(bool correct);
    // The explanation: after the pause, on "Tap to continue" and after a resume.
    void _showExplanation();
    QCoro::Task<> _advanceQuiz();

    QuizProvider *provider() const { return deps().quizProvider; }
    std::shared_ptr<QuizState> quiz() const { return provider()->state(); }
    // Announces the groups of what the page shows that moved.
    void publish();
    void watchQuiz();
    bool mounted() const { return !m_gone; }
    void onProviderChanged();
    void onLifecycle(AppLifecycleState state);

    int m_feedbackDelayMs = 800;
    int m_resumeDelayMs = 300;

    bool m_explanationOpen = false;
    bool m_feedbackPending = false;
    bool m_advancing = false;
    bool m_gone = false;
    bool m_handedToSummary = false;
    QPointer<QuizState> m_watchedQuiz;
    QuizReadout m_readout;
    std::unique_ptr<RoundJourney> m_journey;
    std::unique_ptr<RoundFinisher> m_finisher;
    FinishedRound m_finishedRound;
};
