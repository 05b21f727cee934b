/*
 * Turns drafts and unresolved requests into one JSON text under a single preferences key, and back
 * again with strict checks. Loading rejects the whole text if one entry fails, so callers never
 * get a partial result. The store remembers the exact text it last read or wrote, and a write goes
 * ahead only if the preferences still hold that text. Hence load() must come before save() or
 * clear(), and a change made elsewhere ends in a conflict instead of being overwritten. Loads and
 * writes take turns on the shared queue, and writes also hold the custody lock.
 */
#include "services/forum/forum_custody.h"

#include "services/forum/forum_custody_lock.h"
#include "services/storage/preferences_store.h"
#include "utils/compact_json.h"
#include "utils/service_locator.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kKey = QString::fromLatin1(ForumCustodyStore::kKey);
constexpr qsizetype kMaxDraftKey = 160;

[[noreturn]] void fail(const char *message) { throw JsonFormatError(std::string(message)); }

// The value must already be known to be a string, since get_ref throws on other types. The parsers
// therefore check each field before converting it.
QString qstr(const ForumJson &stringValue)
{
    return json_util::toQString(stringValue.get_ref<const std::string &>());
}

bool isDraftKey(const ForumJson &value)
{
    // Length is counted in UTF-16 units: 160 pass and 161 fail, and a character outside the basic
    // plane counts as two. An empty key is accepted.
    return value.is_string() && qstr(value).size() <= kMaxDraftKey;
}

bool isCommand(const ForumJson &value)
{
    return value.is_string() && isForumCommandOperation(qstr(value));
}

ForumJson bodyOf(const ForumJson &object)
{
    const ForumJson &body = object.at("body");
    if (!body.is_object())
        fail("Invalid forum object.");
    return body;
}

} // namespace

bool forumActorKey(const QString &value)
{
    // Anchoring makes the whole value match, so 7 or 129 characters fail. Without it, a long
    // string would pass as soon as it contained eight allowed characters in a row.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{8,128}")));
    return pattern.match(value).hasMatch();
}

bool forumActorKey(const ForumJson &value)
{
    return value.is_string() && forumActorKey(qstr(value));
}

bool isForumCommandOperation(const QString &operation)
{
    // Both parsers use this set through isCommand. Removing a name makes saved entries with that
    // operation unreadable, and with them the whole saved text.
    static const QSet<QString> commands{
        QStringLiteral("profile.confirm"), QStringLiteral("profile.update"), QStringLiteral("topic.create"),
        QStringLiteral("topic.reply"),     QStringLiteral("post.edit"),      QStringLiteral("post.delete"),
        QStringLiteral("post.report"),     QStringLiteral("user.block"),     QStringLiteral("user.unblock"),
    };
    return commands.contains(operation);
}

// ---------------------------------------------------------------- records

ForumDraft::ForumDraft(QString key, QString operation, QString owner, ForumJson body, qint64 revision,
                       std::optional<QString> pendingId)
    : m_key(std::move(key)),
      m_operation(std::move(operation)),
      m_owner(std::move(owner)),
      m_body(copyForumMap(body)),
      m_revision(revision),
      m_pendingId(std::move(pendingId))
{
}

ForumDraft ForumDraft::parse(const ForumJson &value)
{
    if (!value.is_object())
        fail("Invalid forum object.");
    forumExact(value, {"key", "operation", "owner", "body", "revision", "pending_id"});
    const ForumJson &revision = value.at("revision");
    const ForumJson &pendingId = value.at("pending_id");
    // The type tests come before the conversions they protect, so this order matters. Revisions
    // start at 1; zero and negative numbers are refused.
    if (!isDraftKey(value.at("key")) || !isCommand(value.at("operation")) || !forumActorKey(value.at("owner"))
        || !json_util::isInteger(revision) || revision.get<std::int64_t>() < 1
        || !(pendingId.is_null() || forumUuid(pendingId)))
        fail("Invalid saved forum draft.");
    const ForumJson body = bodyOf(value);
    const QString operation = qstr(value.at("operation"));
    // The draft flag is passed here but not in ForumPending::parse, so a saved draft and a saved
    // request are validated under different options.
    validateForumBody(operation, body, {.draft = true});
    return ForumDraft(qstr(value.at("key")), operation, qstr(value.at("owner")), body, revision.get<std::int64_t>(),
                      pendingId.is_null() ? std::nullopt : std::optional<QString>(qstr(pendingId)));
}

ForumJson ForumDraft::encode() const
{
    ForumJson object = ForumJson::object();
    object["key"] = json_util::toStd(m_key);
    object["operation"] = json_util::toStd(m_operation);
    object["owner"] = json_util::toStd(m_owner);
    object["body"] = copyForumMap(m_body);
    object["revision"] = m_revision;
    // A missing id is written as an explicit null, because parse reads the field with at(), which
    // throws when the key is absent. Fields added here must also be added to the list in parse.
    object["pending_id"] = m_pendingId ? ForumJson(json_util::toStd(*m_pendingId)) : ForumJson(nullptr);
    return object;
}

ForumPending::ForumPending(ForumJson body, std::optional<QString> draftKey, QString id, QString operation, QString owner,
                           QString state)
    : m_id(std::move(id)),
      m_owner(std::move(owner)),
      m_operation(std::move(operation)),
      m_state(std::move(state)),
      m_draftKey(std::move(draftKey)),
      m_body(copyForumMap(body))
{
}

ForumPending ForumPending::parse(const ForumJson &value)
{
    if (!value.is_object())
        fail("Invalid forum object.");
    forumExact(value, {"id", "owner", "operation", "body", "state", "draft_key"});
    const ForumJson &state = value.at("state");
    const ForumJson &draftKey = value.at("draft_key");
    const bool stateOk = state.is_string() && (qstr(state) == QLatin1String("unknown") || qstr(state) == QLatin1String("pending"));
    if (!forumUuid(value.at("id")) || !forumActorKey(value.at("owner")) || !isCommand(value.at("operation"))
        || !stateOk || !(draftKey.is_null() || isDraftKey(draftKey)))
        fail("Invalid saved original request.");
    const ForumJson body = bodyOf(value);
    const QString operation = qstr(value.at("operation"));
    validateForumBody(operation, body);
    return ForumPending(body, draftKey.is_null() ? std::nullopt : std::optional<QString>(qstr(draftKey)),
                        qstr(value.at("id")), operation, qstr(value.at("owner")), qstr(state));
}

ForumJson ForumPending::encode() const
{
    ForumJson object = ForumJson::object();
    object["id"] = json_util::toStd(m_id);
    object["owner"] = json_util::toStd(m_owner);
    object["operation"] = json_util::toStd(m_operation);
    object["body"] = copyForumMap(m_body);
    object["state"] = json_util::toStd(m_state);
    object["draft_key"] = m_draftKey ? ForumJson(json_util::toStd(*m_draftKey)) : ForumJson(nullptr);
    return object;
}

// The id and body are the stored ones whatever the mode, so sending again or asking about the
// outcome refers to the same request. Owner, state and draft key are left out of the message.
ForumJson ForumPending::request(const QString &mode) const
{
    ForumJson object = ForumJson::object();
    object["mode"] = json_util::toStd(mode);
    object["operation"] = json_util::toStd(m_operation);
    object["request_id"] = json_util::toStd(m_id);
    object["body"] = copyForumMap(m_body);
    return object;
}

// The text is not checked here. Only "unknown" and "pending" may be saved, since parse rejects
// other states and the next load would then fail as a whole.
ForumPending ForumPending::withState(const QString &state) const
{
    return ForumPending(m_body, m_draftKey, m_id, m_operation, m_owner, state);
}

// Returns null when no draft has the key. The pointer refers into the drafts vector and is valid
// only until that vector changes.
const ForumDraft *ForumCustodyData::draft(const QString &key) const
{
    for (const ForumDraft &d : drafts) {
        if (d.key() == key)
            return &d;
    }
    return nullptr;
}

// ---------------------------------------------------------------- store

ForumCustodyStore::ForumCustodyStore(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<SerialQueue> chain)
    : m_state(std::make_shared<State>()), m_chain(requireService(std::move(chain), "SerialQueue"))
{
    m_state->preferences = requireService(std::move(preferences), "PreferencesStore");
}

std::optional<ForumCustodyData> ForumCustodyStore::_decode(const std::optional<QString> &text)
{
    // Nothing stored is a normal result, kept distinct from a stored record whose lists are empty.
    if (!text)
        return std::nullopt;
    // The limit applies to UTF-8 bytes, as in save(), so both sides agree on what fits. Counting
    // QString units would differ: "é" is one unit but two bytes.
    const QByteArray bytes = text->toUtf8();
    if (bytes.size() > kMaxBytes)
        fail("Saved forum data is too large.");
    const std::optional<ForumJson> parsed = json_util::tryParseOrdered(bytes);
    if (!parsed)
        fail("Saved forum data is not JSON.");
    const ForumJson &object = *parsed;
    if (!object.is_object())
        fail("Invalid forum object.");
    forumExact(object, {"schema_version", "consented", "drafts", "pending"});
    const ForumJson &version = object.at("schema_version");
    const ForumJson &consented = object.at("consented");
    const ForumJson &drafts = object.at("drafts");
    const ForumJson &pending = object.at("pending");
    // A record with consented set to false is an error, not a record without consent, because
    // save() writes only true. List sizes are checked before any entry is parsed.
    if (!json_util::isInteger(version) || version.get<std::int64_t>() != 1 || !consented.is_boolean()
        || !consented.get<bool>() || !drafts.is_array() || drafts.size() > size_t(kMaxDrafts) || !pending.is_array()
        || pending.size() > size_t(kMaxPending))
        fail("Saved forum data could not be verified.");

    ForumCustodyData data;
    QSet<QString> keys;
    for (const ForumJson &item : drafts) {
        ForumDraft draft = ForumDraft::parse(item);
        if (keys.contains(draft.key()))
            fail("Duplicate saved draft.");
        keys.insert(draft.key());
        data.drafts.push_back(std::move(draft));
    }
    QSet<QString> ids;
    for (const ForumJson &item : pending) {
        ForumPending request = ForumPending::parse(item);
        if (ids.contains(request.id()))
            fail("Duplicate original request.");
        ids.insert(request.id());
        data.pending.append(std::move(request));
    }
    // A draft's link must agree on three points: draft "a" of owner U with pending id X needs a
    // request with id X, draft key "a" and owner U. The reverse is not required, so a request may
    // outlive its draft.
    for (const ForumDraft &draft : data.drafts) {
        if (!draft.pendingId())
            continue;
        const bool found = std::any_of(data.pending.cbegin(), data.pending.cend(), [&draft](const ForumPending &p) {
            return p.id() == *draft.pendingId() && p.draftKey() == draft.key() && p.owner() == draft.owner();
        });
        if (!found)
            fail("Saved draft lost its original request.");
    }
    return data;
}

QCoro::Task<std::optional<ForumCustodyData>> ForumCustodyStore::load()
{
    // The queued work holds the shared state and not the store itself, so the store may be
    // destroyed while the work waits its turn.
    std::shared_ptr<State> state = m_state;
    return m_chain->enqueue<std::optional<ForumCustodyData>>([state]() { return _load(state); });
}

QCoro::Task<std::optional<ForumCustodyData>> ForumCustodyStore::_load(std::shared_ptr<State> state)
{
    state->preferences->reload();
    state->stored = state->preferences->getString(kKey);
    // These flags are set before decoding, which may throw. Unreadable data then leaves loaded
    // true and verified false, a state in which clear() is allowed but save() is refused.
    state->loaded = true;
    state->verified = false;
    std::optional<ForumCustodyData> data = _decode(state->stored);
    state->verified = true;
    co_return data;
}

// The lists must already have unique keys and ids and matching draft links; these are checked on
// load, not here. Being a coroutine, it delivers its capacity errors when the task is awaited.
QCoro::Task<> ForumCustodyStore::save(std::vector<ForumDraft> drafts, QList<ForumPending> pending)
{
    // The payload is made now; only the write waits for its turn.
    if (drafts.size() > size_t(kMaxDrafts) || pending.size() > kMaxPending)
        throw ForumCustodyStateError(QStringLiteral("Local forum capacity was reached."));
    ForumJson payload = ForumJson::object();
    payload["schema_version"] = 1;
    payload["consented"] = true;
    payload["drafts"] = ForumJson::array();
    for (const ForumDraft &draft : drafts)
        payload["drafts"].push_back(draft.encode());
    payload["pending"] = ForumJson::array();
    for (const ForumPending &request : pending)
        payload["pending"].push_back(request.encode());
    const std::string text = compactJson(payload);
    if (qint64(text.size()) > kMaxBytes)
        throw ForumCustodyStateError(QStringLiteral("Local forum capacity was reached."));
    QCoro::Task<> writing = _mutate(QString::fromStdString(text));
    co_await std::move(writing);
}

QCoro::Task<> ForumCustodyStore::clear()
{
    // Passing no text means removing the key, which also works for data that could not be decoded.
    return _mutate(std::nullopt);
}

QCoro::Task<> ForumCustodyStore::_mutate(std::optional<QString> text)
{
    std::shared_ptr<State> state = m_state;
    // The lock is requested inside the queued action, so it is not held while earlier work runs.
    // State and text are captured by value because this function returns before the write has to
    // be finished.
    return m_chain->enqueue<void>([state, text]() {
        return withForumCustodyLock<void>([state, text]() { return _write(state, text); });
    });
}

QCoro::Task<> ForumCustodyStore::_write(std::shared_ptr<State> state, std::optional<QString> text)
{
    // Before a load, both kinds of write fail. After a load that failed to decode, only removal
    // passes, so unreadable data is not replaced by a save.
    if (!state->loaded || (text && !state->verified))
        throw ForumCustodyStateError(QStringLiteral("Reload local forum data before changing it."));
    // Reloading first makes the comparison see what others have written. On a mismatch the
    // remembered text stays as it was, so a retry conflicts again until load() runs, unless the
    // old text returns.
    state->preferences->reload();
    if (state->preferences->getString(kKey) != state->stored)
        throw ForumCustodyConflict();
    try {
        if (text)
            state->preferences->setString(kKey, *text);
        else
            state->preferences->remove(kKey);
    } catch (const PreferencesError &) {
        throw ForumCustodyStateError(QStringLiteral("Local forum custody did not save."));
    }
    // Reached only after the write succeeded, so the next write compares against this text.
    // Setting verified lets a save follow the removal of unreadable data without another load.
    state->stored = text;
    state->verified = true;
    co_return;
}
