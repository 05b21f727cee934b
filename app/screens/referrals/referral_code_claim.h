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
    // Said under the field when the last edit had to shorten the code; else empty.
    Q_PROPERTY(QString codeNote READ codeNote NOTIFY codeNoteChanged)
public:
    struct KeptCode {
        QString code;
        // Hexadecimal digits beyond the 64th were cut.
        bool shortened = false;
    };

    // `controller` may be null: a build without the referral programme.
    ReferralCodeClaim(ReferralController *controller, ReferralPrompt *prompt, QObject *parent = nullptr);

    QString codeText() const { return m_codeText; }
    void setCodeText(const QString &text);

    // What the code field keeps of a typed or pasted text. A text holding
    // exactly one run of 64 hexadecimal digits (a code among words) keeps
    // that run; any other keeps its hexadecimal digits, at most 64.
    static KeptCode keepCode(const QString &text);
    Q_INVOKABLE static QString filterCode(const QString &text) { return keepCode(text).code; }
    // The field's text after an edit: keeps what keepCode keeps as the code,
    // notes a shortening, and returns the kept text.
    Q_INVOKABLE QString takeEdit(const QString &text);
    QString codeNote() const;

    // The "Review invitation" button.
    Q_INVOKABLE void review();
    // Checks the code, asks, and accepts it in lower case when the same
    // account is still signed in.
    QCoro::Task<> confirm();

signals:
    void codeTextChanged();
    void codeNoteChanged();
    // The page's notice line says `notice`; empty clears it.
    void noticed(const QString &notice);

private:
    QPointer<ReferralController> m_controller;
    QPointer<ReferralPrompt> m_prompt;
    QString m_codeText;
    bool m_shortened = false;
};
