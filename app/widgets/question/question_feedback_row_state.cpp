/*
 * Drives a thumbs vote on a question: whether it is offered, the sending, and the details mail
 * that can follow. Once started, the row checks the stored ids of confirmed votes, again for each
 * new question; _vote() sends, remembers the id, logs the event and then updates the row. Both
 * coroutines note m_generation before waiting and leave the row alone if it has moved on, since
 * setQuestionId() counts it up and resets the state itself.
 */
#include "widgets/question/question_feedback_row_state.h"

#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "services/content/content_sync_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/preferences_store.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

QuestionFeedbackRowDeps QuestionFeedbackRowState::resolveDeps(ServiceLocator &services)
{
    return {.link = services.find<QuestionFeedbackLink>().get()};
}

void QuestionFeedbackRowState::setQuestionId(qint64 id)
{
    if (m_questionId == id)
        return;
    m_questionId = id;
    // Another question starts the row afresh; late results of the old one are dropped.
    ++m_generation;
    // Until the stored votes are read, the row is neither shown nor open to a vote.
    m_voted = Voted::unchecked;
    m_detailsRating.reset();
    m_confirmed = false;
    m_openingDetails = false;
    m_sending = false;
    m_failed = false;
    emit questionIdChanged();
    emit voteChanged();
    emit openingDetailsChanged();
    if (m_started)
        _checkVotedState();
}

void QuestionFeedbackRowState::start()
{
    if (m_started)
        return;
    m_started = true;
    _checkVotedState();
}

bool QuestionFeedbackRowState::offered() const
{
    return deps().link && deps().link->parts().contentSync->serverConfigured();
}

QuestionFeedbackRowState::Shown QuestionFeedbackRowState::shown() const
{
    // A vote that can never be sent is not asked for.
    if (!offered())
        return Nothing;
    if (m_confirmed)
        return Thanks;
    // Voted::yes alone shows nothing: thanks appear for a vote confirmed since the question was
    // set, not for one found in the store.
    return m_voted == Voted::no ? Thumbs : Nothing;
}

QString QuestionFeedbackRowState::statusText() const
{
    if (m_sending)
        return QStringLiteral("Sending feedback…");
    if (m_failed)
        return QStringLiteral("Couldn’t confirm feedback. Tap a thumb to retry.");
    return {};
}

QString QuestionFeedbackRowState::confirmedText() const
{
    // A rating is kept just for a vote that came back as recorded; one confirmed without being
    // recorded gets the second text.
    return m_detailsRating ? QStringLiteral("Thanks for the feedback!") : QStringLiteral("Feedback already received.");
}

void QuestionFeedbackRowState::_checkVotedState()
{
    const int generation = m_generation;
    bool voted = false;
    try {
        if (deps().link) {
            const auto ids = deps().link->parts().preferences->getStringList(QString::fromLatin1(kConfirmedIdsKey));
            // The ids are stored as decimal strings, so question 42 is looked up as "42".
            voted = ids && ids->contains(QString::number(m_questionId));
        }
    } catch (const std::exception &error) {
        // An unreadable list counts as not voted.
        qCDebug(lcQuiz).noquote() << "Question feedback: stored votes unreadable:" << error.what();
    }
    if (generation != m_generation)
        return;
    m_voted = voted ? Voted::yes : Voted::no;
    emit voteChanged();
}

void QuestionFeedbackRowState::vote(const QString &rating)
{
    QPointer<QuestionFeedbackRowState> self(this);
    startGuarded("question feedback vote", [self, rating]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> voting = self->_vote(rating);
        co_await std::move(voting);
    });
}

void QuestionFeedbackRowState::openDetails()
{
    QPointer<QuestionFeedbackRowState> self(this);
    startGuarded("question feedback details", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_openDetails();
    });
}

QCoro::Task<> QuestionFeedbackRowState::_vote(QString rating)
{
    // Stops a second tap while one vote is on its way. After a failure m_voted is still no, so a
    // retry passes.
    if (m_sending || m_voted != Voted::no || !offered())
        co_return;
    QPointer<QuestionFeedbackRowState> self(this);
    // Copied before the first wait, because the row can change question or be destroyed meanwhile;
    // the vote goes on with its own question, quiz type and services.
    const int generation = m_generation;
    const qint64 questionId = m_questionId;
    const QString quizType = m_quizType;
    // Temporaries with destructors are kept out of co_await expressions (g++ 12).
    const std::shared_ptr<DeviceIdService> deviceIds = deps().link->parts().deviceIds;
    const std::shared_ptr<ContentSyncService> contentSync = deps().link->parts().contentSync;
    const std::shared_ptr<AnalyticsService> analytics = deps().link->parts().analytics;
    const std::shared_ptr<PreferencesStore> preferences = deps().link->parts().preferences;
    m_sending = true;
    m_failed = false;
    emit voteChanged();

    QuestionFeedbackResult result = QuestionFeedbackResult::unconfirmed;
    try {
        QCoro::Task<QString> identifying = deviceIds->get();
        const QString deviceId = co_await std::move(identifying);
        // The rating "up" is sent as 1, any other text as -1.
        QCoro::Task<QuestionFeedbackResult> submitting
            = contentSync->submitQuestionFeedback(questionId, rating == QLatin1String("up") ? 1 : -1);
        result = co_await std::move(submitting);
    } catch (const std::exception &error) {
        qCDebug(lcQuiz).noquote() << "Question feedback: vote not confirmed:" << error.what();
        result = QuestionFeedbackResult::unconfirmed;
    }
    // Three cases follow: unconfirmed, recorded, and confirmed but not recorded. The last is
    // remembered like a recorded vote but logs no event and offers no details.
    const bool confirmed = result != QuestionFeedbackResult::unconfirmed;
    const bool recorded = result == QuestionFeedbackResult::recorded;
    // The store and the event belong to the vote, whatever the row shows by now.
    if (confirmed) {
        // A store that cannot be written does not undo the vote: the row still gives thanks, but a
        // later check of this question may not find the id.
        try {
            QStringList ids = preferences->getStringList(QString::fromLatin1(kConfirmedIdsKey)).value_or(QStringList());
            const QString id = QString::number(questionId);
            if (!ids.contains(id)) {
                ids.append(id);
                preferences->setStringList(QString::fromLatin1(kConfirmedIdsKey), ids);
            }
        } catch (const std::exception &error) {
            qCDebug(lcQuiz).noquote() << "Question feedback: vote not remembered:" << error.what();
        }
    }
    if (recorded) {
        // Sent as a task of its own with copies of its values, so the row's update does not wait
        // for it.
        startGuarded("question thumbs event", [analytics, questionId, quizType, rating]() -> QCoro::Task<> {
            const std::function<QCoro::Task<>()> send = [analytics, questionId, quizType, rating] {
                return analytics->logQThumbs(questionId, quizType, rating);
            };
            QCoro::Task<> sending = AnalyticsService::bestEffort(send);
            co_await std::move(sending);
        });
    }
    // Members are touched again from here on. An outdated vote leaves m_sending alone, as it may
    // now belong to a vote on the new question.
    if (!self || generation != m_generation)
        co_return;
    m_sending = false;
    m_failed = !confirmed;
    if (confirmed) {
        m_voted = Voted::yes;
        m_confirmed = true;
    }
    m_detailsRating = recorded ? std::optional<QString>(rating) : std::nullopt;
    emit voteChanged();
}

QCoro::Task<> QuestionFeedbackRowState::_openDetails()
{
    // Details need the rating of a recorded vote, and one opening runs at a time.
    if (!m_detailsRating || m_openingDetails || !deps().link)
        co_return;
    QPointer<QuestionFeedbackRowState> self(this);
    const int generation = m_generation;
    const auto launcher = deps().link->parts().launcher;
    m_openingDetails = true;
    emit openingDetailsChanged();
    bool opened = false;
    try {
        QCoro::Task<bool> opening = launcher->openQuestionDetails(m_questionId, m_quizType, *m_detailsRating);
        opened = co_await std::move(opening);
    } catch (const std::exception &error) {
        qCDebug(lcQuiz).noquote() << "Question feedback: mail program not opened:" << error.what();
    }
    if (!self || generation != m_generation)
        co_return;
    m_openingDetails = false;
    emit openingDetailsChanged();
    // Reached by a refusal and by an exception alike, since opened starts as false.
    if (!opened)
        emit snackRequested(QStringLiteral("Could not open your email app. Try Settings → Feedback."), 4000);
}
