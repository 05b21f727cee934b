/*
 * Turns questions put to the person into awaitable answers. A request stores a fresh Completion,
 * emits a signal for the view and suspends; the view's call to answer() or answerGuidelines()
 * resumes it. Confirmations share one slot and the guidelines have another, so a new request
 * settles the one before it as false. ensureSaving() and confirmSend() build on confirm() and may
 * then turn local saving on.
 */
#include "screens/forum/forum_prompts.h"

#include "links/forum_link.h"
#include "screens/forum/forum_views.h"
#include "services/forum/forum_controller.h"

#include <QPointer>

ForumPrompts::~ForumPrompts()
{
    // Coroutines still waiting are resumed with a "no" rather than left suspended for good.
    m_answer.setValue(false);
    m_guidelines.setValue(false);
}

QCoro::Task<bool> ForumPrompts::confirm(QString confirmLabel, QString message, QString title)
{
    // One dialog at a time: a question still open counts as declined.
    m_answer.setValue(false);
    m_answer = Completion<bool>();
    // Each caller waits on its own copy, because a later question replaces m_answer while this one
    // may not have resumed yet.
    const Completion<bool> answer = m_answer;
    m_title = std::move(title);
    m_message = std::move(message);
    m_confirmLabel = std::move(confirmLabel);
    // The texts are set before this, as it is also the signal that makes bound views read them.
    emit confirmRequested();
    try {
        co_return co_await answer.wait();
    } catch (...) {
        co_return false;
    }
}

void ForumPrompts::answer(bool confirmed)
{
    m_answer.setValue(confirmed);
}

QCoro::Task<bool> ForumPrompts::ensureSaving(ForumController *controller)
{
    QPointer<ForumPrompts> self(this);
    // Saving that is on but whose stored data is unverified does not count, so the person is asked
    // in that case too.
    if (controller->localSaving() && !controller->custodyUnverified())
        co_return true;
    const bool confirmed = co_await confirm(
        QStringLiteral("Keep on this device"),
        QStringLiteral("Drafts and unconfirmed posts stay on this device so you can finish or check them later. "
                       "Anyone using this device may be able to read them."),
        QStringLiteral("Keep forum drafts on this device?"));
    if (!confirmed || !self)
        co_return false;
    co_return co_await enableSaving(controller);
}

QCoro::Task<bool> ForumPrompts::enableSaving(ForumController *controller)
{
    QPointer<ForumPrompts> self(this);
    QPointer<ForumController> guard(controller);
    try {
        co_await guard->enableLocalSaving();
        co_return true;
    } catch (...) {
        if (self)
            self->showFailure(std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> ForumPrompts::confirmSend(ForumController *controller, QString confirmLabel, QString message,
                                            QString title, bool carriesText)
{
    QPointer<ForumPrompts> self(this);
    // Read once before the dialog, so the step after it matches the message the person agreed to:
    // if the text spoke of a copy being kept, saving is turned on even if the state changed
    // meanwhile.
    const bool saving = controller->localSaving() && !controller->custodyUnverified();
    if (!saving) {
        message += carriesText ? QStringLiteral(" A copy of your text stays on this device until the forum confirms "
                                                "it. Anyone using this device may be able to read it.")
                               : QStringLiteral(" This device keeps a note of the request until the forum confirms it.");
    }
    const bool confirmed = co_await confirm(confirmLabel, message, title);
    if (!confirmed || !self)
        co_return false;
    if (saving)
        co_return true;
    // Agreeing is not enough here: if saving cannot be turned on, the failure is shown and the
    // caller gets false.
    co_return co_await enableSaving(controller);
}

void ForumPrompts::showFailure(const std::exception_ptr &failure)
{
    emit failureShown(forumFailureText(failure));
}

QCoro::Task<bool> ForumPrompts::ensureGuidelines(ForumLink *link)
{
    if (!link)
        co_return false;
    if (link->guidelinesAccepted())
        co_return true;
    // One page at a time: a request still open counts as not agreed.
    m_guidelines.setValue(false);
    m_guidelines = Completion<bool>();
    const Completion<bool> agreed = m_guidelines;
    emit guidelinesRequested();
    try {
        co_return co_await agreed.wait();
    } catch (...) {
        co_return false;
    }
}

void ForumPrompts::answerGuidelines(bool agreed)
{
    m_guidelines.setValue(agreed);
}
