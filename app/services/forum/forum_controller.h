/*
 * Keeps forum state in plain members and works on it from QCoro coroutines, so other calls can run
 * and change that state while one of them is suspended. Writing goes in two stages: prepareDirect
 * or prepare returns a ForumPreparedCommand holding operation, account and body, and submit takes
 * it later by value. Reads are built from ReadStep functions, which receive a generation and an
 * account stamp; _check and _current take the same pair, so a coroutine has to carry both across
 * its awaits. Bindings see five properties, while C++ callers get the fuller records through
 * accessors.
 */
#pragma once

// The app's one forum service: anonymous browsing through the public
// reader, the user's own scope and profile and every write through the
// signed-in transport, and the drafts and unresolved requests kept on the
// device. Reads report failures through `error`; writes throw to their
// callers. Every outcome is applied only while the account stamp and the
// generation noted before the first await still hold.

#include "models/forum/forum_records.h"
#include "services/forum/account_stamp.h"
#include "services/forum/forum_commands.h"
#include "services/forum/forum_custody.h"
#include "services/forum/forum_referral_leases.h"
#include "services/forum/forum_transport.h"
#include "services/forum/public_forum_reader.h"
#include "utils/completion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A shared_ptr member needs only a declared type, because its deleter is fixed when the pointer is
// created. Code that calls into these classes has to include their headers itself.
class AppLifecycle;
class Clock;
class PreferencesStore;
class RandomSource;
class SerialQueue;

// A validated command, ready to be sent; made only by prepareDirect.
class ForumPreparedCommand {
public:
    // The accessors that return references point into this object. Binding one from a temporary,
    // as in const QString &op = prepare(key).operation(), leaves it dangling once the statement
    // ends.
    const QString &operation() const { return m_operation; }
    const QString &accountId() const { return m_accountId; }
    const AccountStamp &accountStamp() const { return m_accountStamp; }
    // Hands out a separate copy, so editing the result cannot change the body that submit
    // receives.
    ForumJson body() const { return copyForumMap(m_body); }
    const std::optional<QString> &draftKey() const { return m_draftKey; }
    const std::optional<qint64> &draftRevision() const { return m_draftRevision; }

private:
    // With the default constructor private, code outside the class and this friend cannot build a
    // command from nothing. Copying and moving stay public, which lets a caller hold one and pass
    // it to submit.
    friend class ForumController;
    ForumPreparedCommand() = default;
    QString m_operation;
    QString m_accountId;
    AccountStamp m_accountStamp;
    ForumJson m_body;
    std::optional<QString> m_draftKey;
    std::optional<qint64> m_draftRevision;
};

class ForumController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool localSaving READ localSaving NOTIFY localSavingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
public:
    // What the controller is built on besides the reader and the transport.
    struct Options {
        std::shared_ptr<PreferencesStore> preferences;
        // Runs every custody action of the process one after another.
        std::shared_ptr<SerialQueue> custodyChain;
        std::shared_ptr<AppLifecycle> lifecycle;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<RandomSource> random;
    };

    ForumController(bool ownsTransport, std::shared_ptr<PublicForumReader> reader,
                    std::shared_ptr<ForumTransport> transport, Options options, QObject *parent = nullptr);
    ~ForumController() override;

    // A task starts running when it is called and goes on to its first suspension before the
    // caller gets control back. An exception that escapes it is held and rethrown to whoever
    // awaits the task.
    QCoro::Task<> initialize();
    QCoro::Task<> refresh();
    QCoro::Task<> signIn();
    QCoro::Task<> openCategory(qint64 categoryId, qint64 offset = 0);
    QCoro::Task<> openTopic(qint64 categoryId, qint64 topicId, qint64 offset = 0);
    void dispose();

    // Queries.
    bool signedIn() const;
    AccountStamp identity() const;
    bool canSignIn() const;
    bool canBrowse(const QString &operation) const;
    bool allows(const QString &operation) const;
    bool canPost() const;
    bool owns(const ForumPost &post) const;
    // Returns a snapshot, which stays unchanged while the controller edits its own list. Store it
    // before iterating: drafts().begin() and drafts().end() from two calls belong to different
    // vectors.
    std::vector<ForumDraft> drafts() const { return _drafts; }
    QList<ForumPending> pending() const { return _pending; }
    QSet<QString> recentBlocks() const { return _recentBlocks; }
    bool closed() const;
    bool showLocalSaving() const;

    // Drafts and local data.
    QCoro::Task<> updateDraft(QString key, QString operation, ForumJson body);
    QCoro::Task<> discardDraft(QString key);
    QCoro::Task<> enableLocalSaving();
    QCoro::Task<> clearLocalData();
    QCoro::Task<> reloadLocalData();

    // Commands and receipts.
    ForumPreparedCommand prepareDirect(const QString &operation, const ForumJson &body,
                                       std::optional<QString> draftKey = std::nullopt,
                                       std::optional<qint64> draftRevision = std::nullopt);
    ForumPreparedCommand prepare(const QString &draftKey);
    QCoro::Task<> submit(ForumPreparedCommand command);
    QCoro::Task<> checkReceipt(QString requestId);

    // State.
    ForumTransport *transport() const { return m_transport.get(); }
    PublicForumReader *reader() const { return m_reader.get(); }
    // A borrowed pointer to an object this controller alone owns, so it must not be deleted or
    // kept beyond the controller's life.
    ForumReferralLeases *leases() const { return _leases.get(); }
    bool busy() const { return m_busy; }
    bool localSaving() const { return m_localSaving; }
    bool custodyUnverified() const { return m_custodyUnverified; }
    bool custodyConflict() const { return m_custodyConflict; }
    bool unsavedChanges() const { return m_unsavedChanges; }
    bool activated() const { return m_activated; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }
    qint64 localGeneration() const { return m_localGeneration; }
    const std::optional<ForumScope> &scope() const { return m_scope; }
    const std::optional<ForumProfile> &profile() const { return m_profile; }
    const std::optional<ForumReceipt> &receipt() const { return m_receipt; }
    bool isDisposed() const { return _disposed; }

signals:
    // Notifying listeners emits the signals of the properties that moved
    // since the last notification, then recordsChanged.
    void busyChanged();
    void signedInChanged();
    void localSavingChanged();
    void errorChanged();
    void noticeChanged();
    // Everything else the controller holds may have moved: drafts, pending
    // requests, scope, profile, receipt, custody flags, the reader's pages.
    void recordsChanged();

private:
    using ReadStep = std::function<QCoro::Task<>(qint64 generation, AccountStamp stamp)>;

    // The property type cannot express "no error", so a missing error and an empty one both read
    // as an empty string. C++ callers that need the difference use error().
    QString errorText() const { return m_error.value_or(QString()); }
    QString noticeText() const { return m_notice.value_or(QString()); }

    void _notify();
    void _accountChanged();
    QCoro::Task<> _initializePrivate();
    QCoro::Task<> _refreshPrivate();
    QCoro::Task<> _readScopeAndProfile(qint64 generation, AccountStamp stamp);
    // If the step is a capturing lambda that is itself a coroutine, its captures live in this
    // function object and not in the lambda's frame. The object therefore has to stay alive until
    // the step's task has finished.
    QCoro::Task<> _read(ReadStep step);
    QCoro::Task<ForumJson> _request(ForumJson request, qint64 generation, AccountStamp stamp);
    void _check(qint64 generation, const AccountStamp &stamp) const;
    bool _current(qint64 generation, const AccountStamp &stamp) const;

    QCoro::Task<> _loadCustody(bool reload = false);
    QCoro::Task<> _runCustodyLoad();
    QCoro::Task<> _save();
    void _dirty();
    QCoro::Task<> _command(ForumPending request, QString mode);

    // The iterator points into _drafts, so adding or erasing drafts can invalidate it. Look the
    // draft up again after a co_await instead of holding the iterator across it.
    std::vector<ForumDraft>::iterator _draft(const QString &key);
    std::optional<QString> _forumAccountId() const { return m_transport->forumAccountId(); }

    // Members are destroyed in reverse order of declaration, so the leases and the custody store
    // go before the controller releases its hold on the transport and the reader. Keep that in
    // mind when moving fields.
    std::shared_ptr<PublicForumReader> m_reader;
    std::shared_ptr<ForumTransport> m_transport;
    Options m_options;
    bool m_busy = false;
    bool m_localSaving = false;
    bool m_custodyUnverified = false;
    bool m_custodyConflict = false;
    bool m_unsavedChanges = false;
    bool m_activated = true;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    qint64 m_localGeneration = 0;
    std::optional<ForumScope> m_scope;
    std::optional<ForumProfile> m_profile;
    std::optional<ForumReceipt> m_receipt;

    bool _ownsTransport;
    std::unique_ptr<ForumCustodyStore> _custody;
    std::unique_ptr<ForumReferralLeases> _leases;
    AccountStamp _accountStamp;
    qint64 _generation = 0;
    qint64 _signInRequests = 0;
    bool _disposed = false;
    bool _privateStarted = false;
    bool _custodyLoaded = false;
    bool _clearing = false;
    std::optional<Completion<void>> _custodyLoad;
    qint64 _localChanges = 0;
    std::vector<ForumDraft> _drafts;
    QList<ForumPending> _pending;
    QSet<QString> _recentBlocks;
    // What listeners last heard.
    struct Notified {
        // These defaults equal the starting values of the matching fields, so a first notification
        // with nothing changed has no property signal to emit. If the user is already signed in by
        // then, signedIn differs from false and counts as moved.
        bool busy = false;
        bool signedIn = false;
        bool localSaving = false;
        std::optional<QString> error;
        std::optional<QString> notice;
    };
    Notified m_notified;
};
