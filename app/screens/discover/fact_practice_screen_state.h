#pragma once

#include "models/learning/daily_learning.h"
#include "models/quiz/question_outcome.h"
#include "links/learning_link.h"
#include "screens/discover/practice_source.h"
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

// Score-neutral practice of one fact revision's linked questions, one after
// another, with the judgement and explanation after each answer. It records
// nothing of the player's progress; only its analytics journey reports.
class FactPracticeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LearningLink *learning READ learning WRITE setLearning NOTIFY learningChanged)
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

    LearningLink *learning() const { return m_learning; }
    void setLearning(LearningLink *learning);
    QString factId() const { return m_factId; }
    void setFactId(const QString &factId);
    int revision() const { return m_revision; }
    void setRevision(int revision);
    QString releaseVersion() const { return m_releaseVersion; }
    void setReleaseVersion(const QString &version);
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
    void learningChanged();
    void targetChanged();
    void practiceChanged();
    void questionChanged();
    void closeRequested();

private:
    QCoro::Task<> _load(quint64 generation);
    void _retarget();
    // After the view of the current question is drawn.
    void _afterFrame(std::function<void()> step);
    void _showCurrent();
    void _endJourney();

    QPointer<LearningLink> m_learning;
    QString m_factId;
    int m_revision = 0;
    QString m_releaseVersion;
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
