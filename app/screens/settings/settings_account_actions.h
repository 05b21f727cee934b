#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class AccountService;

// Signing in and out from the settings, each outcome said in a message: the
// success, the account service's own error text or a fixed one. A sign-in
// the player cancelled says nothing.
class SettingsAccountActions : public QObject {
    Q_OBJECT
public:
    explicit SettingsAccountActions(AccountService &account, QObject *parent = nullptr);

    void signIn();
    void signOut();

signals:
    void said(const QString &message);

private:
    QCoro::Task<> _signIn();
    QCoro::Task<> _signOut();
    // The account's error text, or `fallback` when it has none.
    QString _failureText(const QString &fallback) const;

    QPointer<AccountService> m_account;
};
