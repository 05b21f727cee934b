#include "widgets/snack_bar_queue.h"

#include "links/clock_link.h"
#include "utils/clock.h"
#include "utils/engine_services.h"

#include <algorithm>

namespace {
// How often a message whose clock stood still looks at it again.
constexpr qint64 kLookAgainMs = 250;
} // namespace

SnackBarQueue::SnackBarQueue(QObject *parent) : QObject(parent), m_clock(Clock::system())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarQueue::lookAtClock);
}

SnackBarQueue::~SnackBarQueue() = default;

void SnackBarQueue::setClock(std::shared_ptr<Clock> clock)
{
    if (!clock)
        return;
    m_clock = std::move(clock);
    // A message up already counts its time again on the new clock.
    if (m_current) {
        m_endsAt = m_clock->monotonicMs() + m_current->durationMs;
        m_timer.start(m_current->durationMs);
    }
}

void SnackBarQueue::classBegin()
{
    try {
        if (const auto link = EngineServices::of(this).find<ClockLink>())
            setClock(link->clock());
    } catch (const ServiceNotFound &) {
        // A view made without the app's services: the system's clock.
    }
}

void SnackBarQueue::lookAtClock()
{
    if (!m_current)
        return;
    const qint64 left = m_endsAt - m_clock->monotonicMs();
    if (left <= 0) {
        dismiss();
        return;
    }
    // The clock stood still for a while (a test holding it): looked at again soon.
    m_timer.start(int(std::min(left, kLookAgainMs)));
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
        m_endsAt = m_clock->monotonicMs() + m_current->durationMs;
        m_timer.start(m_current->durationMs);
    }
    emit currentChanged();
}
