/*
 * Turns hide and show requests into snack bar messages, and a press of Undo back into the id of
 * the item last hidden.
 */
#include "screens/community/community_messages.h"

#include "widgets/snack_bar_queue.h"

namespace {

const QString kHidden = QStringLiteral("Update hidden");
const QString kUndo = QStringLiteral("Undo");
// Until the person acts on it or another message replaces it.
constexpr int kPersistentMs = 24 * 60 * 60 * 1000;
constexpr int kShortMs = 4000;

} // namespace

CommunityMessages::CommunityMessages(SnackBarQueue *queue, QObject *parent) : QObject(parent), m_queue(queue)
{
    connect(queue, &SnackBarQueue::actionTriggered, this, [this](const QString &message, const QString &action) {
        // The queue reports a press by its texts alone, so both are compared; the id comes from
        // m_lastHidden, set by the newest hidden() call.
        if (message == kHidden && action == kUndo && !m_lastHidden.isEmpty())
            emit undoHide(m_lastHidden);
    });
}

void CommunityMessages::hidden(const QString &id)
{
    m_lastHidden = id;
    _show(kHidden, kUndo, kPersistentMs);
}

void CommunityMessages::show(const QString &text)
{
    _show(text, {}, kShortMs);
}

void CommunityMessages::_show(const QString &text, const QString &action, int durationMs)
{
    // The queue is held weakly; once it is gone, messages are dropped.
    if (!m_queue)
        return;
    // A persistent message gives way to the next one.
    if (m_queue->isShowing() && m_queue->message() == kHidden)
        m_queue->dismiss();
    m_queue->show(text, action, durationMs);
}
