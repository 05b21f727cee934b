/*
 * Stores the user's agreement through the forum link and ignores further calls to agree() while
 * one is under way or done.
 */
#include "screens/forum/forum_guidelines_state.h"

ForumGuidelinesDeps ForumGuidelinesState::resolveDeps(ServiceLocator &services)
{
    return {.link = services.get<ForumLink>().get()};
}

void ForumGuidelinesState::agree()
{
    if (m_agreeing)
        return;
    m_agreeing = true;
    m_agreeError.clear();
    emit agreeChanged();
    try {
        link()->acceptGuidelines();
    } catch (...) {
        // Reset so that agree() can be called again after a failure.
        m_agreeing = false;
        m_agreeError = QStringLiteral("Your agreement couldn't be saved. Try again.");
        emit agreeChanged();
        return;
    }
    // Stays agreeing: the page closes now.
    emit agreed();
}
