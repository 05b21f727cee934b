#pragma once

// What the forum keeps on the device, with the user's consent: drafts being
// written and every command whose outcome has not been seen yet, as one JSON
// payload under "forum_local_content_v1". Every write first re-reads the
// store and refuses to overwrite what another window of the app changed.

#include "models/forum/forum_records.h"
#include "utils/app_error.h"
#include "utils/serial_queue.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class PreferencesStore;

// A text of 8 to 128 letters, digits, "_" or "-": a forum account id.
bool forumActorKey(const ForumJson &value);
bool forumActorKey(const QString &value);
// One of the nine command operations a draft or an unsent request may carry.
bool isForumCommandOperation(const QString &operation);

// A draft being written. Every change makes a new one.
class ForumDraft {
public:
    ForumDraft(QString key, QString operation, QString owner, ForumJson body, qint64 revision,
               std::optional<QString> pendingId = std::nullopt);

    static ForumDraft parse(const ForumJson &value);
    ForumJson encode() const;

    const QString &key() const { return m_key; }
    const QString &operation() const { return m_operation; }
    const QString &owner() const { return m_owner; }
    qint64 revision() const { return m_revision; }
    const std::optional<QString> &pendingId() const { return m_pendingId; }
    // A deep copy.
    ForumJson body() const { return copyForumMap(m_body); }

private:
    QString m_key;
    QString m_operation;
    QString m_owner;
    ForumJson m_body;
    qint64 m_revision;
    std::optional<QString> m_pendingId;
};

// A command sent, or about to be sent, whose receipt has not said
// "completed" or "rejected".
class ForumPending {
public:
    ForumPending(ForumJson body, std::optional<QString> draftKey, QString id, QString operation, QString owner,
                 QString state = QStringLiteral("unknown"));

    static ForumPending parse(const ForumJson &value);
    ForumJson encode() const;
    // The signed-in request for `mode` ("command" to send, "receipt" to ask
    // for its receipt): the same operation and body under the same id.
    ForumJson request(const QString &mode) const;
    ForumPending withState(const QString &state) const;

    const QString &id() const { return m_id; }
    const QString &owner() const { return m_owner; }
    const QString &operation() const { return m_operation; }
    const QString &state() const { return m_state; }
    const std::optional<QString> &draftKey() const { return m_draftKey; }
    ForumJson body() const { return copyForumMap(m_body); }

private:
    QString m_id;
    QString m_owner;
    QString m_operation;
    QString m_state;
    std::optional<QString> m_draftKey;
    ForumJson m_body;
};

struct ForumCustodyData {
    // In stored order.
    std::vector<ForumDraft> drafts;
    QList<ForumPending> pending;

    const ForumDraft *draft(const QString &key) const;
};

class ForumCustodyConflict : public AppError {
public:
    ForumCustodyConflict()
        : AppError(QStringLiteral(
              "Forum data changed in another app window. Reload local forum data before saving or clearing it."))
    {
    }
};

// A custody action that cannot be done now; the text says why.
class ForumCustodyStateError : public AppError {
public:
    using AppError::AppError;
};

class ForumCustodyStore {
public:
    static constexpr const char *kKey = "forum_local_content_v1";
    static constexpr int kMaxDrafts = 12;
    static constexpr int kMaxPending = 16;
    static constexpr qint64 kMaxBytes = 524288;

    // `chain` runs the custody actions of every store of the process one
    // after another; the composition root makes one and hands it to each.
    ForumCustodyStore(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<SerialQueue> chain);

    // None when nothing is stored. Fails with JsonFormatError on unreadable data.
    QCoro::Task<std::optional<ForumCustodyData>> load();
    QCoro::Task<> save(std::vector<ForumDraft> drafts, QList<ForumPending> pending);
    QCoro::Task<> clear();

    bool isLoaded() const { return m_state->loaded; }
    bool isVerified() const { return m_state->verified; }

private:
    static std::optional<ForumCustodyData> _decode(const std::optional<QString> &text);

    // Held by queued actions too, which may run after the store is gone.
    struct State {
        std::shared_ptr<PreferencesStore> preferences;
        std::optional<QString> stored;
        bool loaded = false;
        bool verified = false;
    };

    static QCoro::Task<std::optional<ForumCustodyData>> _load(std::shared_ptr<State> state);
    static QCoro::Task<> _write(std::shared_ptr<State> state, std::optional<QString> text);
    QCoro::Task<> _mutate(std::optional<QString> text);

    std::shared_ptr<State> m_state;
    std::shared_ptr<SerialQueue> m_chain;
};
