#include "widgets/snack_bar_queue.h"

SnackBarQueue::SnackBarQueue(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarQueue::dismiss);
}

void SnackBarQueue::setDefaultDurationMs(int ms)
{
    if (ms == m_defaultDurationMs)
        return;
    m_defaultDurationMs = ms;
    emit defaultDurationMsChanged();
}

void SnackBarQueue::show(const QString &message, const QString &actionLabel, int durationMs)
{
    m_queue.enqueue(Entry{message, actionLabel, durationMs > 0 ? durationMs : m_defaultDurationMs});
    if (!m_current)
        showNext();
    else
        emit currentChanged();
}

void SnackBarQueue::dismiss()
{
    if (!m_current)
        return;
    m_timer.stop();
    m_current.reset();
    showNext();
}

void SnackBarQueue::triggerAction()
{
    if (!m_current)
        return;
    const Entry entry = *m_current;
    dismiss();
    emit actionTriggered(entry.message, entry.actionLabel);
}

void SnackBarQueue::showNext()
{
    if (!m_queue.isEmpty()) {
        m_current = m_queue.dequeue();
        m_timer.start(m_current->durationMs);
    }
    emit currentChanged();
}
