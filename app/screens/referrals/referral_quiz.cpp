/*
 * Derives the accepted invitation's status and the quiz's rows from the controller's snapshot,
 * attempt and answers. A controller change runs _update, which sets the timer, rebuilds the rows
 * and then signals the view. Starting and submitting run detached and answering is a direct call,
 * so their effects return as controller changes. The timer covers expiry, which comes with the
 * passing of time alone.
 */
#include "screens/referrals/referral_quiz.h"

#include "screens/referrals/referral_actions.h"
#include "services/referrals/referral_controller.h"

namespace {

// A multiple-choice record for the question view. The server never sends
// the right answer, and the page never reveals one.
QuestionPtr recordOf(const ReferralQuestion &question)
{
    OrderedJson json = OrderedJson::object();
    json["id"] = question.questionId();
    json["type"] = "mcq";
    json["category"] = "referral";
    json["question"] = question.question().toStdString();
    OrderedJson options = OrderedJson::array();
    for (const QString &option : question.options())
        options.push_back(option.toStdString());
    json["options"] = std::move(options);
    // May yield null when the record cannot be built; _rebuild then leaves the question out.
    return Question::tryFromJson(json);
}

} // namespace

ReferralQuiz::ReferralQuiz(ReferralController *controller, FeedbackService *feedback, QObject *parent)
    : QObject(parent), m_controller(controller), m_feedback(feedback), m_questions(this)
{
    m_ticker.setInterval(5000);
    connect(&m_ticker, &QTimer::timeout, this, &ReferralQuiz::tick);
    onReferralChanges(controller, this, [this] { _update(); });
    // Shows an attempt the controller already held before this object was connected.
    _update();
}

bool ReferralQuiz::showsReceived() const
{
    // Once this is true, the controller, snapshot and milestone all exist; receivedStatus and
    // showsControls dereference them on that promise.
    return m_controller && m_controller->signedIn() && m_controller->available() && m_controller->snapshot()
           && m_controller->snapshot()->receivedMilestone().has_value();
}

QString ReferralQuiz::receivedStatus() const
{
    if (!showsReceived())
        return {};
    const QString milestone = *m_controller->snapshot()->receivedMilestone();
    if (milestone == QLatin1String("qualified"))
        return QStringLiteral("Your referral qualified. Thank you for returning.");
    if (milestone == QLatin1String("revoked"))
        return QStringLiteral("Your invitation was revoked or replaced. It cannot qualify.");
    if (milestone == QLatin1String("expired"))
        return QStringLiteral("Your invitation expired before qualification.");
    // Any other milestone, "joined" among them, is worded by whether the quiz is recorded.
    return m_controller->snapshot()->quizCompleted()
               ? QStringLiteral("Your quiz is recorded. Return on a later UTC day before the invitation expires.")
               : QStringLiteral("Your invitation is accepted. Complete the five-question quiz to continue.");
}

QString ReferralQuiz::recordedLine() const
{
    if (!showsReceived() || !m_controller->correctCount())
        return {};
    return QStringLiteral("Quiz recorded: %1 of 5 correct. Your regular quiz progress and score stay unchanged.")
        .arg(*m_controller->correctCount());
}

bool ReferralQuiz::showsControls() const
{
    // showsReceived must stay first, since the dereferences after it rely on its checks.
    return showsReceived() && *m_controller->snapshot()->receivedMilestone() == QLatin1String("joined")
           && !m_controller->snapshot()->quizCompleted();
}

bool ReferralQuiz::hasAttempt() const
{
    return m_controller && m_controller->attempt().has_value();
}

QString ReferralQuiz::deadlineLine() const
{
    if (!hasAttempt())
        return {};
    return QStringLiteral("Server deadline: ")
           + m_controller->attempt()->expiresAt().toUTC().toString(Qt::ISODateWithMs);
}

bool ReferralQuiz::attemptExpired() const
{
    return m_controller && m_controller->attemptExpired();
}

bool ReferralQuiz::optionsEnabled() const
{
    // A null controller counts as locked, so the options are off even though attemptExpired is
    // then false.
    return !referralsLocked(m_controller) && !attemptExpired();
}

bool ReferralQuiz::canSubmit() const
{
    return m_controller && m_controller->canSubmit() && !referralsLocked(m_controller);
}

void ReferralQuiz::start()
{
    if (referralsLocked(m_controller))
        return;
    runOnReferrals(m_controller, "referral quiz start", [](ReferralController &c) { return c.startQuiz(); });
}

void ReferralQuiz::answer(int question, int option)
{
    if (m_controller && optionsEnabled())
        m_controller->answer(question, option);
}

void ReferralQuiz::submit()
{
    if (!canSubmit())
        return;
    runOnReferrals(m_controller, "referral quiz submit", [](ReferralController &c) { return c.submitQuiz(); });
}

void ReferralQuiz::_update()
{
    // The timer and rows are settled before the signal, so a view reading `ticking` or the
    // questions in response sees the new state.
    _syncTicker();
    _rebuild();
    emit changed();
}

void ReferralQuiz::_syncTicker()
{
    if (hasAttempt() && !attemptExpired()) {
        // Starting a running QTimer restarts its interval, so frequent controller changes would
        // keep putting off the next tick.
        if (!m_ticker.isActive())
            m_ticker.start();
    } else {
        m_ticker.stop();
    }
}

void ReferralQuiz::tick()
{
    _rebuild();
    emit changed();
    if (!hasAttempt() || attemptExpired()) {
        m_ticker.stop();
        // The first signal went out while the timer still ran; this one lets the view read
        // `ticking` as false.
        emit changed();
    }
}

void ReferralQuiz::_rebuild()
{
    QList<ReferralQuestionRow> rows;
    if (!hasAttempt()) {
        // Without an attempt the records go as well, so a later attempt builds its own.
        m_questionRecords.clear();
        m_questions.setItems({});
        return;
    }
    const QList<ReferralQuestion> &questions = m_controller->attempt()->questions();
    const QMap<int, int> &chosen = m_controller->answers();
    QHash<qint64, QuestionPtr> records;
    for (int i = 0; i < questions.size(); ++i) {
        const ReferralQuestion &question = questions.at(i);
        QuestionPtr record = m_questionRecords.value(question.questionId());
        // A resumed attempt keeps its records; a changed question gets a new one.
        if (!record || record->question != question.question() || record->options != question.options())
            record = recordOf(question);
        // The position stays the controller's index even when a question is skipped: if index 2
        // cannot be built, the rows hold 0, 1, 3 and 4, and the next heading reads "Question 4 of
        // 5". Answers are looked up and sent back by that index.
        if (!record)
            continue;
        records.insert(question.questionId(), record);
        ReferralQuestionRow row;
        row.position = i;
        row.heading = QStringLiteral("Question %1 of 5").arg(i + 1);
        row.question = QuestionRef(record);
        // Left unset, the value is an invalid QVariant, which QML reads as undefined; option 0
        // thus stays distinct from no choice.
        if (chosen.contains(i))
            row.chosen = chosen.value(i);
        rows << row;
    }
    // Replacing the whole map drops the records of questions that are no longer in the attempt.
    m_questionRecords = std::move(records);
    m_questions.setItems(std::move(rows));
}
