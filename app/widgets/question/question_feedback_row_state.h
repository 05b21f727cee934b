#pragma once

#include "links/question_feedback_link.h"
#include "utils/engine_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

struct QuestionFeedbackRowDeps {
    // None in a build without the game server's vote.
    QPointer<QuestionFeedbackLink> link;
};

// The thumbs under an explained question: one vote per question to the game
// server, confirmed votes remembered on the device so the row is not offered
// again, and after a newly recorded vote an optional e-mail with details.
// A build without a game server offers no thumbs.
class QuestionFeedbackRowState : public QObject,
                                 public ResolvedFromEngine<QuestionFeedbackRowState, QuestionFeedbackRowDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Ids stay far below 2^53; QML hands them over as numbers.
    Q_PROPERTY(double questionId READ questionIdNumber WRITE setQuestionIdNumber NOTIFY questionIdChanged)
    Q_PROPERTY(QString quizType MEMBER m_quizType NOTIFY quizTypeChanged)
    Q_PROPERTY(Shown shown READ shown NOTIFY voteChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY voteChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY voteChanged)
    Q_PROPERTY(bool confirmed READ confirmed NOTIFY voteChanged)
    Q_PROPERTY(QString detailsRating READ detailsRatingText NOTIFY voteChanged)
    Q_PROPERTY(bool openingDetails READ openingDetails NOTIFY openingDetailsChanged)
    // "Sending feedback…", the retry line, or empty.
    Q_PROPERTY(QString statusText READ statusText NOTIFY voteChanged)
    Q_PROPERTY(QString confirmedText READ confirmedText NOTIFY voteChanged)
public:
    // Nothing (still checking, or voted on an earlier visit), the thumbs, or the thanks.
    enum Shown { Nothing, Thumbs, Thanks };
    Q_ENUM(Shown)
    enum class Voted { unchecked, yes, no };

    static constexpr const char *kConfirmedIdsKey = "q_feedback_confirmed_ids_v2";

    using QObject::QObject;

    static QuestionFeedbackRowDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    qint64 questionId() const { return m_questionId; }
    void setQuestionId(qint64 id);
    double questionIdNumber() const { return double(m_questionId); }
    void setQuestionIdNumber(double id) { setQuestionId(qint64(id)); }
    QString quizType() const { return m_quizType; }

    Voted voted() const { return m_voted; }
    // A game server is there to take the vote; without one the row shows nothing.
    bool offered() const;
    Shown shown() const;
    bool sending() const { return m_sending; }
    bool failed() const { return m_failed; }
    bool confirmed() const { return m_confirmed; }
    std::optional<QString> detailsRating() const { return m_detailsRating; }
    QString detailsRatingText() const { return m_detailsRating.value_or(QString()); }
    bool openingDetails() const { return m_openingDetails; }
    QString statusText() const;
    QString confirmedText() const;

    // The row is on screen with its inputs: the stored votes are checked.
    Q_INVOKABLE void start();
    // "up" or "down".
    Q_INVOKABLE void vote(const QString &rating);
    Q_INVOKABLE void openDetails();

    void _checkVotedState();
    QCoro::Task<> _vote(QString rating);
    QCoro::Task<> _openDetails();

signals:
    void questionIdChanged();
    void quizTypeChanged();
    // Where the vote stands: what is shown, sending, failed, confirmed, the rating.
    void voteChanged();
    void openingDetailsChanged();
    void snackRequested(const QString &message, int durationMs);

private:
    qint64 m_questionId = 0;
    QString m_quizType = QStringLiteral("standard");
    bool m_started = false;

    Voted m_voted = Voted::unchecked;
    bool m_confirmed = false;
    std::optional<QString> m_detailsRating;
    bool m_openingDetails = false;
    bool m_sending = false;
    bool m_failed = false;
    int m_generation = 0;
};
