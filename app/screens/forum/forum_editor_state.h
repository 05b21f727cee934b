#pragma once

// The one screen that writes to the forum: a new discussion, a reply, a
// plain-text replacement of one's own post, or a report. It works on exactly
// one draft of the controller, written on every change; sending asks first
// and closes the screen once the forum's receipt says it is done.

#include "models/forum/forum_records.h"
#include "screens/forum/forum_draft_screen_base.h"
#include "screens/forum/forum_editor_fields.h"
#include "services/forum/forum_custody.h"
#include "utils/completion.h"

class ForumEditorState : public ForumDraftScreenBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString draftKey MEMBER m_draftKey NOTIFY requestChanged)
    Q_PROPERTY(QString operation MEMBER m_operation NOTIFY requestChanged)
    // The body to start from when no draft is stored, as JSON text.
    Q_PROPERTY(QString initialBody MEMBER m_initialBodyText NOTIFY requestChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY requestChanged)
    Q_PROPERTY(bool reporting READ reporting NOTIFY requestChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY requestChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY requestChanged)
    Q_PROPERTY(QStringList reasons READ reasons CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY fieldsChanged)
    Q_PROPERTY(QString text READ text NOTIFY fieldsChanged)
    Q_PROPERTY(QString reportReason READ reportReason NOTIFY fieldsChanged)
    Q_PROPERTY(QString textLabel READ textLabel NOTIFY fieldsChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY stateChanged)
    Q_PROPERTY(bool otherAccountDraft READ otherAccountDraft NOTIFY stateChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(bool unsaved READ unsaved NOTIFY stateChanged)
    Q_PROPERTY(bool canLeaveFreely READ canLeaveFreely NOTIFY stateChanged)
public:
    explicit ForumEditorState(QObject *parent = nullptr);
    ~ForumEditorState() override;

    QString pageTitle() const;
    bool reporting() const { return m_operation == QLatin1String("post.report"); }
    bool creating() const { return m_operation == QLatin1String("topic.create"); }
    bool editing() const { return m_operation == QLatin1String("post.edit"); }
    QStringList reasons() const { return ForumEditorFields::reasons(); }
    QString titleText() const { return m_fields.title; }
    QString text() const { return m_fields.text; }
    QString reportReason() const { return m_fields.reason; }
    QString textLabel() const { return m_fields.textLabel(reporting()); }
    bool locked() const { return m_locked; }
    bool sendEnabled() const { return m_sendEnabled; }
    QString sendLabel() const { return m_sendLabel; }
    bool otherAccountDraft() const { return m_otherAccountDraft; }
    bool canLeaveFreely() const { return m_leaving || (localSaving() && !unsaved()); }
    bool ready() const { return m_fields.ready(reporting()); }

    // Once the request is set: fills the fields and writes the draft.
    Q_INVOKABLE void start();
    Q_INVOKABLE void editTitle(const QString &title);
    Q_INVOKABLE void editText(const QString &text);
    Q_INVOKABLE void chooseReason(const QString &reason);
    Q_INVOKABLE void submit();
    // Any attempt to leave that the page holds back.
    Q_INVOKABLE void leave();
    // The answer to "Keep this draft?": "save", "discard" or anything else to keep editing.
    Q_INVOKABLE void answerKeep(const QString &choice);


signals:
    void requestChanged();
    void fieldsChanged();
    void stateChanged();
    void keepDraftRequested();
    void closeRequested();

protected:
    void update() override;
    std::optional<QCoro::Task<>> writeDraft() override;
    bool unsavedOnceWritten() const override;

private:
    void load(const std::optional<ForumJson> &body);
    void edited();
    QCoro::Task<> submitPrivate();
    QCoro::Task<> leavePrivate();
    void close();

    QString m_draftKey;
    QString m_operation;
    QString m_initialBodyText;
    ForumJson m_initialBody = ForumJson::object();
    ForumEditorFields m_fields;
    bool m_started = false;
    bool m_locked = true;
    bool m_sendEnabled = false;
    QString m_sendLabel;
    bool m_otherAccountDraft = false;
    bool m_leaving = false;
    qint64 m_seenGeneration = 0;
    Completion<QString> m_keepChoice;
};
