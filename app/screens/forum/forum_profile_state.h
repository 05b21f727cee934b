#pragma once

// The person's forum profile: a public name, a tagline, an approved avatar
// and whether these are public or withheld. Changes against the loaded
// profile are kept as the controller's "profile" draft, written on every
// change; sending asks first and the screen stays open afterwards.

#include "screens/forum/forum_draft_screen_base.h"
#include "screens/forum/forum_profile_fields.h"
#include "services/forum/account_stamp.h"
#include "services/forum/forum_custody.h"

#include <optional>

class ForumProfileState : public ForumDraftScreenBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString displayName READ displayName NOTIFY fieldsChanged)
    Q_PROPERTY(QString tagline READ tagline NOTIFY fieldsChanged)
    Q_PROPERTY(bool makePublic READ makePublic NOTIFY fieldsChanged)
    // Empty for no avatar.
    Q_PROPERTY(QString avatarRef READ avatarRefText NOTIFY fieldsChanged)
    Q_PROPERTY(bool unrenderableAvatar READ unrenderableAvatar NOTIFY fieldsChanged)
    Q_PROPERTY(ValueListModelBase *avatars READ avatars CONSTANT)
    Q_PROPERTY(QString availabilityText READ availabilityText NOTIFY stateChanged)
    Q_PROPERTY(bool revisionNotice READ revisionNotice NOTIFY stateChanged)
    Q_PROPERTY(bool otherAccountNotice READ otherAccountNotice NOTIFY stateChanged)
    Q_PROPERTY(bool editable READ editable NOTIFY stateChanged)
    Q_PROPERTY(bool canReview READ canReview NOTIFY stateChanged)
    Q_PROPERTY(bool canReload READ canReload NOTIFY stateChanged)
    Q_PROPERTY(bool canDiscard READ canDiscard NOTIFY stateChanged)
    Q_PROPERTY(bool canLeaveFreely READ canLeaveFreely NOTIFY stateChanged)
public:
    explicit ForumProfileState(QObject *parent = nullptr);

    QString displayName() const { return m_fields.displayName; }
    QString tagline() const { return m_fields.tagline; }
    bool makePublic() const { return m_fields.makePublic; }
    const std::optional<QString> &avatarRef() const { return m_fields.avatarRef; }
    QString avatarRefText() const { return m_fields.avatarRef.value_or(QString()); }
    bool unrenderableAvatar() const;
    ValueListModelBase *avatars() { return &m_avatars; }
    const ValueListModel<ForumAvatarChoice> &avatarRows() const { return m_avatars; }
    QString availabilityText() const { return m_availabilityText; }
    bool revisionNotice() const { return m_revisionNotice; }
    bool otherAccountNotice() const { return m_otherAccountNotice; }
    bool editable() const { return m_editable; }
    bool canReview() const { return m_canReview; }
    bool canReload() const { return m_canReload; }
    bool canDiscard() const { return m_canDiscard; }
    bool canLeaveFreely() const { return m_canLeaveFreely; }

    // The draft's operation and body as they stand.
    QString operation() const { return m_fields.operation(); }
    ForumJson body() const { return m_fields.body(); }

    // Once the page is made: the controller's start-up, then the form.
    Q_INVOKABLE void start();
    Q_INVOKABLE void editDisplayName(const QString &text);
    Q_INVOKABLE void editTagline(const QString &text);
    Q_INVOKABLE void choosePublic(bool makePublic);
    // An empty ref chooses no avatar.
    Q_INVOKABLE void chooseAvatar(const QString &ref);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void discardAndLeave();
    // Any attempt to leave that the page holds back.
    Q_INVOKABLE void leave();
    // Signs in; with a profile draft held it first offers to keep drafts on
    // this device, and a "no" does not stop the sign-in.
    Q_INVOKABLE void signInFromProfile();


signals:
    void fieldsChanged();
    void stateChanged();
    void closeRequested();

protected:
    void update() override;
    std::optional<QCoro::Task<>> writeDraft() override;
    bool unsavedOnceWritten() const override;

private:
    void loadFields();
    void resetFields();
    void edited();
    QCoro::Task<> submitPrivate();
    QCoro::Task<> leavePrivate();
    QCoro::Task<> reloadPrivate();
    QCoro::Task<> signInFromProfilePrivate();
    void close();

    ForumProfileFields m_fields;
    bool m_fieldsLoaded = false;
    bool m_leaving = false;
    qint64 m_seenGeneration = 0;
    std::optional<AccountStamp> m_seenStamp;

    ValueListModel<ForumAvatarChoice> m_avatars;
    QString m_availabilityText;
    bool m_revisionNotice = false;
    bool m_otherAccountNotice = false;
    bool m_editable = false;
    bool m_canReview = false;
    bool m_canReload = false;
    bool m_canDiscard = true;
    bool m_canLeaveFreely = true;
};
