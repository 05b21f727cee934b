#pragma once

// The person's forum profile: a public name, a tagline, an approved avatar
// and whether these are public or withheld. Changes against the loaded
// profile are kept as the controller's "profile" draft, written on every
// change; sending asks first and the screen stays open afterwards.

#include "screens/forum/forum_screen_base.h"
#include "services/forum/account_stamp.h"
#include "services/forum/forum_custody.h"
#include "utils/completion.h"

#include <optional>

// One avatar choice; an empty ref is "No avatar".
class ForumAvatarChoice {
    Q_GADGET
    Q_PROPERTY(QString avatarRef MEMBER avatarRef)
    Q_PROPERTY(QString avatarLabel MEMBER avatarLabel)
    Q_PROPERTY(QString avatarIcon MEMBER avatarIcon)
public:
    QString avatarRef;
    QString avatarLabel;
    QString avatarIcon;
    bool operator==(const ForumAvatarChoice &) const = default;
};

class ForumProfileState : public ForumScreenBase {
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
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
public:
    explicit ForumProfileState(QObject *parent = nullptr);
    ~ForumProfileState() override;

    QString displayName() const { return m_displayName; }
    QString tagline() const { return m_tagline; }
    bool makePublic() const { return m_makePublic; }
    const std::optional<QString> &avatarRef() const { return m_avatarRef; }
    QString avatarRefText() const { return m_avatarRef.value_or(QString()); }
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
    QString saveError() const { return m_saveError; }
    bool unsaved() const { return m_unsaved; }
    bool sending() const { return m_sending; }

    // The draft's operation and body as they stand.
    QString operation() const;
    ForumJson body() const;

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

    // For tests: the save started by the latest change.
    QCoro::Task<bool> lastSave() const;

signals:
    void fieldsChanged();
    void stateChanged();
    void saveErrorChanged();
    void closeRequested();

protected:
    void update() override;

private:
    std::optional<ForumDraft> storedDraft() const;
    void loadFields();
    void resetFields();
    void edited();
    QCoro::Task<bool> save();
    QCoro::Task<bool> saveNow();
    QCoro::Task<> submitPrivate();
    QCoro::Task<> leavePrivate();
    QCoro::Task<> reloadPrivate();
    void close();
    void setSaveError(const QString &text);

    QString m_displayName;
    QString m_tagline;
    bool m_makePublic = false;
    bool m_avatarChanged = false;
    std::optional<QString> m_avatarRef;
    bool m_fieldsLoaded = false;
    bool m_sending = false;
    bool m_leaving = false;
    bool m_unsaved = false;
    qint64 m_editRevision = 0;
    qint64 m_seenGeneration = 0;
    std::optional<AccountStamp> m_seenStamp;
    std::optional<QString> m_expectedRevision;
    QString m_baseDisplayName;
    QString m_baseTagline;
    bool m_basePublic = false;
    std::optional<QString> m_baseAvatarRef;
    Completion<bool> m_lastSave;
    QString m_saveError;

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
