#include "widgets/account/account_deletion_states.h"

#include "utils/guarded_start.h"

namespace {
const QString kPageNotOpened = QStringLiteral("Couldn't open the account page. Try again in a moment.");
} // namespace

// ---------------------------------------------------------------- gate

AccountDeletionDeps AccountDeletionGateState::resolveDeps(ServiceLocator &services)
{
    return {.lifecycle = services.get<AppLifecycle>().get()};
}

void AccountDeletionGateState::takeDeps()
{
    connect(deps().lifecycle, &AppLifecycle::stateChanged, this, &AccountDeletionGateState::onLifecycle);
}

void AccountDeletionGateState::setIsSupported(SupportCheck check)
{
    m_isSupported = std::move(check);
    if (m_started)
        start();
}

void AccountDeletionGateState::start()
{
    m_started = true;
    if (!m_isSupported)
        return;
    QPointer<AccountDeletionGateState> self(this);
    startGuarded("deletion support check", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->ask();
    });
}

void AccountDeletionGateState::onLifecycle(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed && !m_supported)
        start();
}

QCoro::Task<> AccountDeletionGateState::ask()
{
    if (m_asking)
        co_return;
    QPointer<AccountDeletionGateState> self(this);
    m_asking = true;
    bool answer = false;
    try {
        if (m_isSupported)
            answer = co_await m_isSupported();
    } catch (...) {
        answer = false;
    }
    if (!self)
        co_return;
    m_asking = false;
    if (answer != m_supported) {
        m_supported = answer;
        emit supportedChanged();
    }
}

// ---------------------------------------------------------------- tile

void AccountDeletionTileState::setFlow(AccountDeletionFlow *flow)
{
    if (m_flow == flow)
        return;
    m_flow = flow;
    emit flowChanged();
    if (m_started && m_flow)
        _finishLater();
}

void AccountDeletionTileState::setSnackBars(SnackBarQueue *queue)
{
    if (m_snackBars == queue)
        return;
    m_snackBars = queue;
    emit snackBarsChanged();
}

AccountDeletionDeps AccountDeletionTileState::resolveDeps(ServiceLocator &services)
{
    return {.lifecycle = services.get<AppLifecycle>().get()};
}

void AccountDeletionTileState::takeDeps()
{
    connect(deps().lifecycle, &AppLifecycle::stateChanged, this, &AccountDeletionTileState::onLifecycle);
}

void AccountDeletionTileState::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_flow)
        _finishLater();
}

void AccountDeletionTileState::onLifecycle(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed)
        _finishLater();
}

void AccountDeletionTileState::_finishLater()
{
    QPointer<AccountDeletionTileState> self(this);
    startGuarded("deletion finish", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->finishAutomatically();
    });
}

void AccountDeletionTileState::finishDeletion()
{
    QPointer<AccountDeletionTileState> self(this);
    startGuarded("manual deletion finish", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->runManual();
    });
}

void AccountDeletionTileState::openAccountPage()
{
    QPointer<AccountDeletionTileState> self(this);
    startGuarded("deletion start", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->startDeletion();
    });
}

void AccountDeletionTileState::refresh()
{
    const bool pending = m_flow && m_flow->pendingRequest().has_value();
    if (pending != m_pending) {
        m_pending = pending;
        emit pendingChanged();
    }
}

QCoro::Task<> AccountDeletionTileState::finishAutomatically()
{
    refresh();
    if (m_pending && !m_busy)
        co_await _run(true);
}

QCoro::Task<> AccountDeletionTileState::runManual()
{
    co_await _run(false);
}

QCoro::Task<> AccountDeletionTileState::startDeletion()
{
    QPointer<AccountDeletionTileState> self(this);
    QPointer<AccountDeletionFlow> flow(m_flow);
    if (!flow || m_busy || !flow->available())
        co_return;
    m_busy = true;
    emit busyChanged();
    bool opened = false;
    try {
        opened = co_await flow->start();
    } catch (...) {
        opened = false;
    }
    if (!self)
        co_return;
    m_busy = false;
    emit busyChanged();
    refresh();
    if (!opened && m_snackBars)
        m_snackBars->show(kPageNotOpened);
}

QCoro::Task<> AccountDeletionTileState::_run(bool automatic)
{
    if (m_busy)
        co_return;
    QPointer<AccountDeletionTileState> self(this);
    // Taken first, so a message still reaches the page when this view went.
    QPointer<SnackBarQueue> messages(m_snackBars);
    QPointer<AccountDeletionFlow> flow(m_flow);
    auto onDeleted = m_onDeleted;
    m_busy = true;
    emit busyChanged();

    std::optional<AccountDeletionOutcome> outcome;
    try {
        if (flow) {
            if (automatic)
                outcome = co_await flow->finishIfPending();
            else
                outcome = co_await flow->finish();
        } else {
            outcome = AccountDeletionOutcome::unavailable;
        }
    } catch (...) {
        outcome = AccountDeletionOutcome::unavailable;
    }
    if (outcome == AccountDeletionOutcome::deleted) {
        if (self)
            emit self->deleted();
        if (onDeleted) {
            try {
                co_await onDeleted();
            } catch (...) {
            }
        }
    }
    if (!self) {
        if (outcome && messages)
            messages->show(accountDeletionMessage(*outcome));
        co_return;
    }
    m_busy = false;
    emit busyChanged();
    refresh();
    if (!outcome)
        co_return;
    if (automatic) {
        if (m_lastAutomaticOutcome == outcome)
            co_return;
        m_lastAutomaticOutcome = outcome;
    } else {
        m_lastAutomaticOutcome.reset();
    }
    if (messages)
        messages->show(accountDeletionMessage(*outcome));
}
