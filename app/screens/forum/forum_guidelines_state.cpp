#include "screens/forum/forum_guidelines_state.h"

void ForumGuidelinesState::agree()
{
    if (m_agreeing)
        return;
    m_agreeing = true;
    m_agreeError.clear();
    emit agreeChanged();
    try {
        if (!m_link)
            throw std::runtime_error("no forum");
        m_link->acceptGuidelines();
    } catch (...) {
        m_agreeing = false;
        m_agreeError = QStringLiteral("Your agreement couldn't be saved. Try again.");
        emit agreeChanged();
        return;
    }
    // Stays agreeing: the page closes now.
    emit agreed();
}
