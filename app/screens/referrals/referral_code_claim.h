#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

class ReferralController;
class ReferralPrompt;

// Entering and accepting someone's invitation code: the code field's text
// (kept through a sign-in), its check, the accept dialog and the accept for
// the account that confirmed it.
class ReferralCodeClaim : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the referrals page")
    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY codeTextChanged)
public:
    // `controller` may be null: a build without the referral programme.
    ReferralCodeClaim(ReferralController *controller, ReferralPrompt *prompt, QObject *parent = nullptr);

    QString codeText() const { return m_codeText; }
    void setCodeText(const QString &text);

    // What the code field keeps of a typed or pasted text: hexadecimal
    // digits, at most 64.
    Q_INVOKABLE static QString filterCode(const QString &text);

    // The "Review invitation" button.
    Q_INVOKABLE void review();
    // Checks the code, asks, and accepts it in lower case when the same
    // account is still signed in.
    QCoro::Task<> confirm();

signals:
    void codeTextChanged();
    // The page's notice line says `notice`; empty clears it.
    void noticed(const QString &notice);

private:
    QPointer<ReferralController> m_controller;
    QPointer<ReferralPrompt> m_prompt;
    QString m_codeText;
};
