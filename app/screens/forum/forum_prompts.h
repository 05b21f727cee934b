#pragma once

// The prompts every forum screen asks through: the confirmation dialog (and
// the two that also turn saving on) and the transient failure message. A
// screen's view shows them; the algorithms await the answer here.

#include "utils/completion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <exception>

class ForumController;
class ForumLink;

class ForumPrompts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the forum screens")
    Q_PROPERTY(QString title READ title NOTIFY confirmRequested)
    Q_PROPERTY(QString message READ message NOTIFY confirmRequested)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY confirmRequested)
public:
    using QObject::QObject;
    ~ForumPrompts() override;

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString confirmLabel() const { return m_confirmLabel; }

    // True only when the person pressed the confirm button.
    QCoro::Task<bool> confirm(QString confirmLabel, QString message, QString title);
    // Makes sure drafts stay on this device; whether they do.
    QCoro::Task<bool> ensureSaving(ForumController *controller);
    // The confirmation before a forum action is sent.
    QCoro::Task<bool> confirmSend(ForumController *controller, QString confirmLabel, QString message, QString title,
                                  bool carriesText = true);
    void showFailure(const std::exception_ptr &failure);
    // Whether the community guidelines are agreed to, now or earlier: when
    // not yet, the view shows them for agreement and this waits for that.
    QCoro::Task<bool> ensureGuidelines(ForumLink *link);

    // The view's answer: true for the confirm button, false for any other way out.
    Q_INVOKABLE void answer(bool confirmed);
    // The guidelines page's answer: true once the agreement is stored, false
    // when it was left any other way.
    Q_INVOKABLE void answerGuidelines(bool agreed);

signals:
    void confirmRequested();
    void failureShown(const QString &text);
    void guidelinesRequested();

private:
    QCoro::Task<bool> enableSaving(ForumController *controller);

    QString m_title;
    QString m_message;
    QString m_confirmLabel;
    Completion<bool> m_answer;
    Completion<bool> m_guidelines;
};
