#pragma once

#include "links/daily_challenge_link.h"
#include "links/random_link.h"
#include "models/quiz/question_outcome.h"
#include "services/content/content_sync_service.h"
#include "services/shell/feedback_service.h"
#include "services/shell/first_frame_gate.h"
#include "utils/engine_services.h"
#include "widgets/daily/daily_challenge_loader.h"
#include "widgets/daily/daily_challenge_texts.h"
#include "widgets/question/question_ref.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

struct DailyChallengeCardDeps {
    QPointer<DailyChallengeLink> link;
    QPointer<RandomLink> random;
    QPointer<FirstFrameGate> firstFrame;
};

// Today's daily challenge: has its loader find the player's record and the
// day's question, takes one answer, sends it and fetches the community count
// (never in practice), and records the completion on "Done".
class DailyChallengeCardState : public QObject,
                                public ResolvedFromEngine<DailyChallengeCardState, DailyChallengeCardDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // What the question view and the feedback row below it work with.
    Q_PROPERTY(FeedbackService *feedback READ feedback CONSTANT)
    Q_PROPERTY(RandomLink *random READ random CONSTANT)
    // The card loads after this first frame.
    Q_PROPERTY(FirstFrameGate *firstFrame READ firstFrame CONSTANT)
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

    static DailyChallengeCardDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    FeedbackService *feedback() const { return parts().feedback.get(); }
    RandomLink *random() const { return deps().random; }
    FirstFrameGate *firstFrame() const { return deps().firstFrame; }

    QString view() const;
    bool practice() const { return m_today.practice; }
    QuestionRef question() const { return QuestionRef(m_today.question); }
    QString challengeDate() const;
    qint64 streak() const { return m_today.data.streak; }
    QString completedLine() const { return DailyChallengeTexts::completedLine(m_today.data.streak); }
    bool answered() const { return m_answered; }
    bool answerCorrect() const { return m_outcome && m_outcome->correct(); }
    QVariant selectedIndex() const;
    bool loadingStats() const { return m_loadingStats; }
    qint64 totalAnswers() const { return m_stats ? m_stats->totalAnswers : -1; }
    QString explanation() const { return m_today.question ? m_today.question->explanation() : QString(); }
    QString sourceUrl() const;
    QString communityLine() const;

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
    void challengeChanged();
    void answerChanged();

private:
    QCoro::Task<> _load();
    QCoro::Task<> _onAnswered(QuestionOutcome outcome);
    QCoro::Task<> _markComplete(bool correct);
    const DailyChallengeLink::Parts &parts() const { return deps().link->parts(); }

    DailyChallengeToday m_today;
    bool m_loading = true;
    bool m_answered = false;
    std::optional<QuestionOutcome> m_outcome;
    std::optional<ChallengeStats> m_stats;
    bool m_loadingStats = false;
    quint64 m_generation = 0;
};
