#pragma once

#include "models/progress/progress_records.h"
#include "models/quiz/question.h"
#include "models/quiz/question_outcome.h"
#include "services/content/content_sync_service.h"
#include "links/daily_challenge_link.h"
#include "services/shell/feedback_service.h"
#include "widgets/question/question_ref.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

// Today's daily challenge: loads the player's record and the server's
// question (or the day's offline practice question), takes one answer, sends
// it and fetches the community count (never in practice), and records the
// completion on "Done".
class DailyChallengeCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DailyChallengeLink *link READ link WRITE setLink NOTIFY linkChanged)
    // The question view's cues.
    Q_PROPERTY(FeedbackService *feedback READ feedback NOTIFY linkChanged)
    // What the load decides: "loading", "completed", "unavailable" or "available".
    Q_PROPERTY(QString view READ view NOTIFY challengeChanged)
    Q_PROPERTY(bool practice READ practice NOTIFY challengeChanged)
    Q_PROPERTY(QuestionRef question READ question NOTIFY challengeChanged)
    Q_PROPERTY(QString challengeDate READ challengeDate NOTIFY challengeChanged)
    Q_PROPERTY(qint64 streak READ streak NOTIFY challengeChanged)
    Q_PROPERTY(QString completedLine READ completedLine NOTIFY challengeChanged)
    // What the one answer and its community count decide.
    Q_PROPERTY(bool answered READ answered NOTIFY answerChanged)
    Q_PROPERTY(bool answerCorrect READ answerCorrect NOTIFY answerChanged)
    Q_PROPERTY(QVariant selectedIndex READ selectedIndex NOTIFY answerChanged)
    Q_PROPERTY(bool loadingStats READ loadingStats NOTIFY answerChanged)
    // -1 while unknown (no count, or practice).
    Q_PROPERTY(qint64 totalAnswers READ totalAnswers NOTIFY answerChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY challengeChanged)
    // The question's source address, only when it is an http(s) URL with a host.
    Q_PROPERTY(QString sourceUrl READ sourceUrl NOTIFY challengeChanged)
    // The community result's headline.
    Q_PROPERTY(QString communityLine READ communityLine NOTIFY answerChanged)
public:
    using QObject::QObject;

    DailyChallengeLink *link() const { return m_link; }
    FeedbackService *feedback() const { return m_link ? m_link->parts().feedback.get() : nullptr; }
    void setLink(DailyChallengeLink *link);

    QString view() const;
    bool practice() const { return m_isPractice; }
    QuestionRef question() const { return QuestionRef(m_question); }
    QString challengeDate() const;
    qint64 streak() const { return m_data.streak; }
    QString completedLine() const;
    bool answered() const { return m_answered; }
    bool answerCorrect() const { return m_outcome && m_outcome->correct(); }
    QVariant selectedIndex() const;
    bool loadingStats() const { return m_loadingStats; }
    qint64 totalAnswers() const { return m_stats ? m_stats->totalAnswers : -1; }
    QString explanation() const { return m_question ? m_question->explanation() : QString(); }
    QString sourceUrl() const;
    QString communityLine() const;
    // The headline for a count (none: unknown), a result and a seed; the same
    // seed and result always pick the same line.
    static QString communityLineFor(std::optional<qint64> count, bool correct, qint64 seed);

    // Once the card is made, and by "Try again".
    Q_INVOKABLE void reload();
    // The question view's one answer; later ones are ignored.
    Q_INVOKABLE void answer(const QuestionOutcome &outcome);
    // "Done".
    Q_INVOKABLE void done();
    // "Share": the question's fact card.
    Q_INVOKABLE void share();
    // "Read the source": only an http(s) address with a host opens.
    Q_INVOKABLE void openSource();

signals:
    void linkChanged();
    void challengeChanged();
    void answerChanged();

private:
    QCoro::Task<> _load();
    QCoro::Task<> _onAnswered(QuestionOutcome outcome);
    QCoro::Task<> _markComplete(bool correct);
    QString _todayIso() const;

    QPointer<DailyChallengeLink> m_link;
    DailyChallengeData m_data;
    QuestionPtr m_question;
    std::optional<QString> m_challengeDate;
    bool m_loading = true;
    bool m_isPractice = false;
    bool m_answered = false;
    std::optional<QuestionOutcome> m_outcome;
    std::optional<ChallengeStats> m_stats;
    bool m_loadingStats = false;
    quint64 m_generation = 0;
};
