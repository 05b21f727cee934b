#pragma once

#include "links/learning_link.h"
#include "links/random_link.h"
#include "models/learning/daily_learning.h"
#include "models/quiz/question_outcome.h"
#include "screens/discover/practice_source.h"
#include "screens/discover/published_target.h"
#include "services/shell/feedback_service.h"
#include "utils/engine_services.h"
#include "widgets/question/question_ref.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QuizAnalyticsJourney;
class QuestionAnalyticsAttempt;

struct FactPracticeDeps {
    QPointer<LearningLink> learning;
    // Handed to the question views.
    QPointer<FeedbackService> feedback;
    QPointer<RandomLink> random;
};

// Score-neutral practice of one fact revision's linked questions, one after
// another, with the judgement and explanation after each answer. It records
// nothing of the player's progress; only its analytics journey reports.
class FactPracticeScreenState : public QObject, public ResolvedFromEngine<FactPracticeScreenState, FactPracticeDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(FeedbackService *feedback READ feedback CONSTANT)
    Q_PROPERTY(RandomLink *random READ random CONSTANT)
    Q_PROPERTY(QString factId READ factId WRITE setFactId NOTIFY targetChanged)
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY targetChanged)
    // Empty: the current release.
    Q_PROPERTY(QString releaseVersion READ releaseVersion WRITE setReleaseVersion NOTIFY targetChanged)
    // A loader of the opener's own, used instead of the learning service.
    Q_PROPERTY(PracticeSource *source READ source WRITE setSource NOTIFY targetChanged)
    // "loading", "failed", "empty" or "playing".
    Q_PROPERTY(QString view READ view NOTIFY practiceChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY practiceChanged)
    Q_PROPERTY(QString factTitle READ factTitle NOTIFY practiceChanged)
    Q_PROPERTY(QString progressLine READ progressLine NOTIFY questionChanged)
    Q_PROPERTY(QuestionRef question READ question NOTIFY questionChanged)
    // Changes for every question of every load: the view is made anew.
    Q_PROPERTY(QString viewKey READ viewKey NOTIFY questionChanged)
    Q_PROPERTY(bool answered READ answered NOTIFY questionChanged)
    Q_PROPERTY(QVariant selectedIndex READ selectedIndex NOTIFY questionChanged)
    Q_PROPERTY(QString verdict READ verdict NOTIFY questionChanged)
    Q_PROPERTY(bool correct READ correct NOTIFY questionChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY questionChanged)
    Q_PROPERTY(bool last READ last NOTIFY questionChanged)
public:
    using Loader = std::function<QCoro::Task<FactPractice>(QString factId, qint64 revision)>;

    static constexpr const char *kUnavailable = "Published practice is unavailable.";
    static constexpr const char *kWrongRevision = "The requested fact revision is unavailable.";

    explicit FactPracticeScreenState(QObject *parent = nullptr);
    ~FactPracticeScreenState() override;

    static FactPracticeDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    FeedbackService *feedback() const { return deps().feedback; }
    RandomLink *random() const { return deps().random; }
    QString factId() const { return m_target.id; }
    void setFactId(const QString &factId) { _retarget(PublishedTarget::change(m_target.id, factId)); }
    int revision() const { return m_target.revision; }
    void setRevision(int revision) { _retarget(PublishedTarget::change(m_target.revision, revision)); }
    QString releaseVersion() const { return m_target.releaseVersion; }
    void setReleaseVersion(const QString &version)
    {
        _retarget(PublishedTarget::change(m_target.releaseVersion, version));
    }
    // Used instead of the learning service when set (the daily card's own).
    void setLoader(Loader loader) { m_loader = std::move(loader); }
    PracticeSource *source() const { return m_source; }
    void setSource(PracticeSource *source);

    QString view() const;
    bool offline() const;
    QString factTitle() const { return m_practice ? m_practice->fact.title : QString(); }
    QString progressLine() const;
    QuestionRef question() const;
    QString viewKey() const { return QStringLiteral("%1-%2").arg(m_generation).arg(m_index); }
    bool answered() const { return m_outcome.has_value(); }
    QVariant selectedIndex() const;
    QString verdict() const;
    bool correct() const { return m_outcome && m_outcome->correct(); }
    QString explanation() const;
    bool last() const { return !m_questions.isEmpty() && m_index == m_questions.size() - 1; }
    int index() const { return m_index; }
    // The journey, for looking in tests.
    QuizAnalyticsJourney *journey() const { return m_journey.get(); }

    // Once the page is made.
    Q_INVOKABLE void start();
    // "Retry" and a changed target: abandons the running journey, starts over.
    Q_INVOKABLE void load();
    // The view's answer to `shown`; ignored unless it is the current question's first.
    Q_INVOKABLE void answer(const QuestionRef &shown, const QuestionOutcome &outcome);
    // "Next question".
    Q_INVOKABLE void next();
    // "Back to fact": reports the fact link after an answer, then asks to close.
    Q_INVOKABLE void back();
    // The page is gone (closed by any means): an unfinished journey is abandoned.
    Q_INVOKABLE void closed();

signals:
    void targetChanged();
    void practiceChanged();
    void questionChanged();
    void closeRequested();

private:
    QCoro::Task<> _load(quint64 generation);
    // After a change of the target or the source: a started page loads again.
    void _retarget(bool changed);
    // After the view of the current question is drawn.
    void _afterFrame(std::function<void()> step);
    void _showCurrent();
    void _endJourney();

    PublishedTarget m_target;
    Loader m_loader;
    QPointer<PracticeSource> m_source;
    bool m_started = false;
    std::optional<FactPractice> m_practice;
    QList<QuestionPtr> m_questions;
    std::optional<QuestionOutcome> m_outcome;
    int m_index = 0;
    quint64 m_generation = 0;
    bool m_loading = true;
    bool m_failed = false;
    std::shared_ptr<QuizAnalyticsJourney> m_journey;
};
