#pragma once

// What every forum screen's state shares: the link to the forum, the prompts,
// the status block (progress, errors, notices, local-data warnings and the
// unresolved requests) and the panel of forum data kept on this device. Each
// is rebuilt from the controller whenever it or its reader notifies.

#include "links/forum_link.h"
#include "screens/forum/forum_prompts.h"
#include "services/forum/forum_custody.h"
#include "utils/engine_services.h"
#include "utils/value_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qqmlregistration.h>

#include <functional>

class ForumController;

// One unresolved request of the signed-in account.
class ForumPendingRow {
    Q_GADGET
    Q_PROPERTY(QString requestId MEMBER requestId)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(bool canCheck MEMBER canCheck)
public:
    QString requestId;
    QString heading;
    bool canCheck = false;
    bool operator==(const ForumPendingRow &) const = default;
};

// A request to open the editor: the draft key, the operation and the body
// as JSON text.
class ForumEditorRequest {
    Q_GADGET
    QML_VALUE_TYPE(forumEditorRequest)
    Q_PROPERTY(QString draftKey MEMBER draftKey)
    Q_PROPERTY(QString operation MEMBER operation)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(bool gated MEMBER gated)
public:
    QString draftKey;
    QString operation;
    QString body;
    // The guidelines must be agreed to first.
    bool gated = false;
};

struct ForumScreenDeps {
    QPointer<ForumLink> link;
};

class ForumScreenBase : public QObject, public ResolvedFromEngine<ForumScreenBase, ForumScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("the base of the forum screens' states")
    Q_PROPERTY(ForumLink *link READ link CONSTANT)
    Q_PROPERTY(ForumPrompts *prompts READ prompts CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool signInOffered READ signInOffered CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool readerBusy READ readerBusy NOTIFY busyChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(QStringList statusTexts READ statusTexts NOTIFY statusChanged)
    Q_PROPERTY(bool otherAccountRequests READ otherAccountRequests NOTIFY statusChanged)
    Q_PROPERTY(ValueListModelBase *pendingRequests READ pendingRequests CONSTANT)
    Q_PROPERTY(bool showLocalSaving READ showLocalSaving NOTIFY savingChanged)
    Q_PROPERTY(bool localSaving READ localSaving NOTIFY savingChanged)
    Q_PROPERTY(QString savingSubtitle READ savingSubtitle NOTIFY savingChanged)
public:
    explicit ForumScreenBase(QObject *parent = nullptr);
    ~ForumScreenBase() override;

    static ForumScreenDeps resolveDeps(ServiceLocator &services);
    // Follows the controller and its reader, and shows what they hold.
    void takeDeps();

    ForumLink *link() const { return deps().link; }
    ForumPrompts *prompts() { return &m_prompts; }
    bool available() const { return controller() != nullptr; }
    bool signInOffered() const { return link()->signInOffered(); }
    bool busy() const { return m_busy; }
    bool readerBusy() const { return m_readerBusy; }
    bool signedIn() const { return m_signedIn; }
    QStringList statusTexts() const { return m_statusTexts; }
    bool otherAccountRequests() const { return m_otherAccountRequests; }
    ValueListModelBase *pendingRequests() { return &m_pending; }
    const ValueListModel<ForumPendingRow> &pendingRows() const { return m_pending; }
    bool showLocalSaving() const { return m_showLocalSaving; }
    bool localSaving() const { return m_localSaving; }
    QString savingSubtitle() const { return m_savingSubtitle; }
    // A draft is being sent.
    bool sending() const { return m_sending; }

    ForumController *controller() const;

    Q_INVOKABLE void signIn();
    // Signs in once drafts are kept on this device, so they survive it.
    Q_INVOKABLE void signInKeepingDraft();
    Q_INVOKABLE void checkStatus(const QString &requestId);
    Q_INVOKABLE void copyReference(const QString &requestId);
    Q_INVOKABLE void reloadLocalData();
    Q_INVOKABLE void saveOnDevice();
    Q_INVOKABLE void clearLocalData();

signals:
    void busyChanged();
    void accountChanged();
    void statusChanged();
    void savingChanged();

protected:
    // Rebuilds what the screen shows from the controller; the base's part first.
    virtual void update();
    // Runs `work` on the event loop; a failure is shown while the screen lives.
    void run(const char *what, std::function<QCoro::Task<>()> work);
    // Signs in after making sure drafts survive it when one is held.
    QCoro::Task<> signInKeepingDrafts(bool ensureSaving);
    // Runs `send` unless a send runs already; `sending` holds until it ends.
    void startSending(const char *what, std::function<QCoro::Task<>()> send);
    // The controller's draft under `key`, if it holds one.
    std::optional<ForumDraft> draftOf(const QString &key) const;
    // Whether `draft` was started with an account other than the one signed in.
    bool fromOtherAccount(const std::optional<ForumDraft> &draft) const;
    template<typename T>
    static bool assign(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }

private:
    ForumPrompts m_prompts;
    bool m_busy = false;
    bool m_readerBusy = false;
    bool m_signedIn = false;
    QStringList m_statusTexts;
    bool m_otherAccountRequests = false;
    ValueListModel<ForumPendingRow> m_pending;
    bool m_showLocalSaving = false;
    bool m_localSaving = false;
    QString m_savingSubtitle;
    bool m_sending = false;
};
