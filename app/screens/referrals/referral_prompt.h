#pragma once

// The referrals page's confirmation dialog: a step that needs the person's
// yes asks here and awaits the answer; the view shows the dialog when asked.

#include "utils/completion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <optional>

class ReferralPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the referrals page")
    Q_PROPERTY(QString title READ title NOTIFY requested)
    Q_PROPERTY(QStringList texts READ texts NOTIFY requested)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY requested)
public:
    using QObject::QObject;
    ~ReferralPrompt() override;

    QString title() const { return m_title; }
    QStringList texts() const { return m_texts; }
    QString confirmLabel() const { return m_confirmLabel; }

    // True only when the person pressed the confirm button. A new question
    // answers the one still open with no.
    QCoro::Task<bool> ask(QString title, QStringList texts, QString confirmLabel);
    // The view's answer: true for the confirm button, false for any other way out.
    Q_INVOKABLE void answer(bool confirmed);

signals:
    // The view opens its dialog with the title, texts and confirm label.
    void requested();

private:
    QString m_title;
    QStringList m_texts;
    QString m_confirmLabel;
    std::optional<Completion<bool>> m_open;
};
