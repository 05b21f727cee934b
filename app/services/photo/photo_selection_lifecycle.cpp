/*
 * Decides whether a photo selection may go on, by the application's lifecycle state. A resumed
 * application passes at once, and one that has left, or whose state is unknown, cancels the token,
 * so everything else holding a copy of it stops too. The inactive state in between suspends the
 * caller on a ForegroundWaiter, which settles one shared completion from a state change, the
 * lifecycle's destruction or the token.
 */
#include "services/photo/photo_selection_lifecycle.h"

#include "services/platform/app_lifecycle.h"
#include "utils/completion.h"

namespace {

bool isAway(AppLifecycleState state)
{
    return state == AppLifecycleState::hidden || state == AppLifecycleState::paused
        || state == AppLifecycleState::detached;
}

// Watches the lifecycle for one wait and answers once.
class ForegroundWaiter : public QObject {
public:
    ForegroundWaiter(AppLifecycle *lifecycle, TextObservationCancellation cancellation)
        : m_cancellation(std::move(cancellation))
    {
        connect(lifecycle, &AppLifecycle::stateChanged, this, &ForegroundWaiter::onState);
        // A lifecycle that goes away will never tell of the foreground.
        connect(lifecycle, &QObject::destroyed, this, [this] { m_done.setValue(false); });
        // Captures a copy of the completion, which shares its state with m_done, and not the
        // waiter.
        m_cancellation.whenCancelled(this, [done = m_done]() mutable { done.setValue(false); });
    }

    Completion<bool> done() const { return m_done; }

private:
    void onState(AppLifecycleState state)
    {
        if (state == AppLifecycleState::resumed) {
            // A token that fired while waiting turns even a return to the foreground into false.
            m_done.setValue(!m_cancellation.isCancelled());
        } else if (isAway(state)) {
            m_cancellation.cancel();
            m_done.setValue(false);
        }
    }

    TextObservationCancellation m_cancellation;
    Completion<bool> m_done;
};

} // namespace

bool photoSelectionForeground(const AppLifecycle &lifecycle)
{
    return lifecycle.state() == AppLifecycleState::resumed;
}

QCoro::Task<bool> waitForPhotoSelectionForeground(std::shared_ptr<AppLifecycle> lifecycle,
                                                  TextObservationCancellation cancellation)
{
    if (cancellation.isCancelled())
        co_return false;
    // No lifecycle at all is treated like one without a state.
    const auto state = lifecycle ? lifecycle->state() : std::nullopt;
    if (!state || isAway(*state)) {
        cancellation.cancel();
        co_return false;
    }
    if (*state == AppLifecycleState::resumed)
        co_return true;
    // Inactive: the waiter goes with this frame, on every path.
    ForegroundWaiter waiter(lifecycle.get(), cancellation);
    // Read again now that the signals are connected: a change to resumed made before that would
    // not be signalled again.
    if (photoSelectionForeground(*lifecycle))
        co_return !cancellation.isCancelled();
    const Completion<bool> done = waiter.done();
    co_return co_await done.wait();
}
