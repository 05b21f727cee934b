/*
 * Runs sign-in and sign-out as guarded coroutines and turns their outcome into a message sent
 * through said(). Both follow the same path: check that the account service still exists, wait for
 * it, note a failure, and speak only if this object is still there.
 */
#include "settings_account_actions.h"

#include "services/account/account_exceptions.h"
#include "services/account/account_service.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

SettingsAccountActions::SettingsAccountActions(AccountService &account, QObject *parent)
    : QObject(parent), m_account(&account)
{
}

void SettingsAccountActions::signIn()
{
    QPointer<SettingsAccountActions> self(this);
    startGuarded("settings sign-in", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_signIn();
    });
}

void SettingsAccountActions::signOut()
{
    QPointer<SettingsAccountActions> self(this);
    startGuarded("settings sign-out", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_signOut();
    });
}

QString SettingsAccountActions::_failureText(const QString &fallback) const
{
    // The text is read after the failed call, so it is whatever the service reports at that
    // moment. A service destroyed meanwhile gives the fallback too.
    const QString text = m_account ? m_account->errorText() : QString();
    return text.isEmpty() ? fallback : text;
}

QCoro::Task<> SettingsAccountActions::_signIn()
{
    QPointer<SettingsAccountActions> self(this);
    QPointer<AccountService> account = m_account;
    if (!account)
        co_return;
    bool cancelled = false;
    bool failed = false;
    try {
        co_await account->signIn();
    } catch (const AccountSignInCancelledException &) {
        cancelled = true;
    } catch (const std::exception &error) {
        qCDebug(lcAccount) << "Sign-in from the settings failed:" << error.what();
        failed = true;
    }
    // This object may have been destroyed during the wait, so the pointer is tested before said()
    // is emitted.
    if (!self || cancelled)
        co_return;
    emit said(failed ? _failureText(QStringLiteral("Sign-in did not complete. Please try again."))
                     : QStringLiteral("Signed in."));
}

QCoro::Task<> SettingsAccountActions::_signOut()
{
    QPointer<SettingsAccountActions> self(this);
    QPointer<AccountService> account = m_account;
    if (!account)
        co_return;
    bool failed = false;
    try {
        co_await account->signOut();
    } catch (const std::exception &error) {
        qCDebug(lcAccount) << "Sign-out from the settings failed:" << error.what();
        failed = true;
    }
    if (!self)
        co_return;
    emit said(failed ? _failureText(QStringLiteral("Sign-out did not complete. Please try again."))
                     : QStringLiteral("Signed out."));
}
