/*
 * Suspends the asking coroutine on a completion, which the view's answer, a newer question or this
 * object's destruction settles.
 */
#include "screens/referrals/referral_prompt.h"

ReferralPrompt::~ReferralPrompt()
{
    if (m_open)
        m_open->setValue(false);
}

QCoro::Task<bool> ReferralPrompt::ask(QString title, QStringList texts, QString confirmLabel)
{
    if (m_open)
        m_open->setValue(false);
    Completion<bool> answer;
    m_open = answer;
    m_title = std::move(title);
    m_texts = std::move(texts);
    m_confirmLabel = std::move(confirmLabel);
    emit requested();
    try {
        QCoro::Task<bool> waiting = answer.wait();
        const bool confirmed = co_await std::move(waiting);
        co_return confirmed;
    } catch (const BrokenCompletion &) {
        // A completion abandoned without a value counts as no.
        co_return false;
    }
}

void ReferralPrompt::answer(bool confirmed)
{
    if (!m_open)
        return;
    Completion<bool> open = *m_open;
    // Emptied before completing, so a question the resumed step asks stays open.
    m_open.reset();
    open.setValue(confirmed);
}
