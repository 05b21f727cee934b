/*
 * Runs the label and fridge photo readers of one assistance session and decides when they may
 * start. bind() follows the service's current account, and a new account or generation ends work
 * begun under the old one. start() asks for the disclosure until it is accepted, then turns away a
 * second read while either reader is busy. The session can ask whether a scan is active through
 * the callback given at install; leaving the foreground or an erasure makes that answer false.
 */
#include "photo_scanner.h"

#include "services/account/account_exceptions.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/forum/account_stamp.h"
#include "services/photo/photo_assistance_service.h"
#include "services/platform/app_lifecycle.h"

namespace {

bool busyReading(const PhotoTextReviewController *label, const IngredientReviewController *fridge)
{
    const bool labelBusy = label
        && (label->status() == PhotoTextReviewStatus::capturing || label->status() == PhotoTextReviewStatus::reading);
    const bool fridgeBusy = fridge
        && (fridge->status() == IngredientReviewStatus::capturing
            || fridge->status() == IngredientReviewStatus::reading);
    return labelBusy || fridgeBusy;
}

} // namespace

PhotoScanner::PhotoScanner(PhotoAssistanceService &service, DisclosurePrompt prompt, QObject *parent)
    : QObject(parent), m_service(&service), m_prompt(std::move(prompt))
{
    // The guard lets the callback answer false once the scanner is gone, instead of reading a dead
    // object.
    QPointer<PhotoScanner> self(this);
    m_assistance = service.install([self] { return self && self->m_scanActive; }, &m_review);
    m_label = m_assistance->label();
    m_fridge = m_assistance->fridge();
    if (const auto &erasure = service.erasure())
        m_erasureConnection = connect(erasure.get(), &FoodReviewGameplayErasure::changed, this, &PhotoScanner::_erased);
}

PhotoScanner::~PhotoScanner()
{
    dispose();
}

bool PhotoScanner::labelEnabled() const
{
    return m_assistance && m_assistance->labelPort();
}

bool PhotoScanner::fridgeEnabled() const
{
    return m_assistance && m_assistance->fridgePort();
}

void PhotoScanner::bind()
{
    AccountPort *account = m_service ? m_service->account() : nullptr;
    if (account != m_account) {
        disconnect(m_accountConnection);
        // The first bind has nothing to end. After it, any switch does, including one to or from
        // no account.
        if (m_bound)
            _invalidate();
        m_account = account;
        m_generation = account ? std::optional<qint64>(account->generation()) : std::nullopt;
        if (account)
            m_accountConnection = connect(account, &AccountPort::changed, this, &PhotoScanner::_accountChanged);
    }
    m_bound = true;
}

void PhotoScanner::_accountChanged()
{
    // A change that keeps the generation leaves reads running and is only passed on.
    if (m_account && m_generation != m_account->generation()) {
        m_generation = m_account->generation();
        _invalidate();
    }
    emit changed();
}

void PhotoScanner::_invalidate()
{
    if (m_label)
        m_label->invalidateSession();
    if (m_fridge)
        m_fridge->cancel();
}

bool PhotoScanner::signInNeeded() const
{
    return m_assistance && m_assistance->requiresSignIn();
}

QCoro::Task<std::optional<QString>> PhotoScanner::signIn()
{
    const QString unfinished = QStringLiteral("Sign-in didn't finish. Try again.");
    QPointer<AccountPort> account = m_account;
    if (!account)
        co_return unfinished;
    try {
        co_await account->signIn();
    } catch (const AccountSignInCancelledException &) {
        co_return QStringLiteral("Sign-in was canceled.");
    } catch (...) {
        co_return unfinished;
    }
    // Success is judged by the account's kind after the wait, not by the call returning. No value
    // means signed in; a string is the message to show.
    if (account && account->kind() == AccountPort::Kind::recoverable)
        co_return std::nullopt;
    co_return unfinished;
}

QCoro::Task<> PhotoScanner::start(bool fridge)
{
    if (m_disposed || busyReading(m_label, m_fridge))
        co_return;
    QPointer<PhotoScanner> self(this);
    if (!m_disclosureAccepted && m_assistance) {
        bool accepted = true;
        if (m_prompt)
            accepted = co_await m_prompt(m_assistance->disclosure());
        // The scanner can be destroyed or disposed while the prompt is open, so self is tested
        // before any member is used. A refusal is not remembered, so the next start asks again.
        if (!self || self->m_disposed || !accepted)
            co_return;
        m_disclosureAccepted = true;
    }
    // The prompt may have let another start in.
    if (busyReading(m_label, m_fridge))
        co_return;
    m_scanActive = true;
    // Exceptions stop here, so the flag below is lowered after a failed read as well as a finished
    // one.
    try {
        if (fridge)
            co_await m_fridge->start();
        else
            co_await m_label->start();
    } catch (...) {
    }
    if (self)
        self->m_scanActive = false;
}

void PhotoScanner::cancel()
{
    if (m_label)
        m_label->cancel();
    if (m_fridge)
        m_fridge->cancel();
}

void PhotoScanner::lifecycle(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed)
        return;
    // Only a capture in the inactive state is spared: a read is stopped there too, and other
    // states short of resumed stop both.
    const bool capturing = (m_label && m_label->status() == PhotoTextReviewStatus::capturing)
        || (m_fridge && m_fridge->status() == IngredientReviewStatus::capturing);
    // The file dialog makes the app inactive; that is no reason to stop.
    if (state == AppLifecycleState::inactive && capturing)
        return;
    // Lowered before cancelling, so the session already gets false if it asks during the cancel.
    m_scanActive = false;
    cancel();
}

void PhotoScanner::_erased()
{
    m_scanActive = false;
    // Acceptance does not outlast an erasure: the next start shows the disclosure again.
    m_disclosureAccepted = false;
}

void PhotoScanner::dispose()
{
    if (m_disposed)
        return;
    // Set first, so start() refuses from here on and the destructor's call does nothing after an
    // explicit dispose.
    m_disposed = true;
    disconnect(m_erasureConnection);
    disconnect(m_accountConnection);
    if (m_assistance)
        m_assistance->dispose();
    else
        cancel();
    m_label = nullptr;
    m_fridge = nullptr;
    // The session was given this review's address at install, so the session is disposed before
    // it.
    m_review.dispose();
}
