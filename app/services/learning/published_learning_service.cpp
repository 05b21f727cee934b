/*
 * Resolves the current learning release and builds catalogues, editorial lists, practices and the
 * Daily edition from it. A load reads the manifest first, then the cached envelope, and downloads
 * only when the two disagree. Callers share a running load through m_inFlight, while
 * m_requestToken names the newest one, so work resumed after a wait can tell that it was overtaken
 * and throw. Cache changes pass one at a time through m_writes. The derived calls await load()
 * first and then _pinned(), because the current release decides what is still available and the
 * pinned one supplies the content.
 */
#include "services/learning/published_learning_service.h"

#include "models/learning/learning_values.h"
#include "services/content/content_sync_service.h"
#include "services/storage/preferences_store.h"
#include "utils/canonical_json.h"
#include "utils/compact_json.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <utility>

namespace {

// kReplaced and kCacheNotUpdated travel in a StateError; the other texts go through fail() as a
// JsonFormatError.
const char *const kOffline = "Published learning is unavailable offline.";
const char *const kNotAvailable = "Published learning is not available.";
const char *const kManifestInvalid = "The learning manifest is invalid.";
const char *const kCurrentUnavailable = "The current learning release could not load.";
const char *const kPinnedUnavailable = "The pinned learning release is unavailable.";
const char *const kNoEditorial = "This release has no editorial collection.";
const char *const kPracticeUnavailable = "This fact practice is not available.";
const char *const kDailyUnavailable = "The Daily fact is not currently available.";
const char *const kNotAdmitted = "The Daily learning link was not admitted in its release.";
const char *const kVerificationFailed = "The Daily learning link failed verification.";
const char *const kReplaced = "A newer learning request replaced this response.";
const char *const kCacheNotUpdated = "The learning cache could not be updated.";

// Being noreturn, it lets callers dereference an optional right after the check that calls it.
[[noreturn]] void fail(const char *message)
{
    throw JsonFormatError(std::string(message));
}

// A missing key or a non-object yields a shared null instead of an exception, so lookups can be
// chained and the type tested once at the end. A found member is a reference into `object`, which
// must outlive it.
template<typename J>
const J &member(const J &object, std::string_view key)
{
    static const J null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// What the learning side reads of the content manifest.
struct LearningManifest {
    QString version;
    QString checksum;
    qint64 factCount = 0;
};

// Gives none unless every field has the expected type and value. A fact count of 0 passes, a
// negative one does not.
std::optional<LearningManifest> readManifest(const Json &manifest)
{
    const Json &version = member(manifest, "version");
    const Json &learning = member(manifest, "learning");
    if (!version.is_string() || version.get_ref<const std::string &>().empty() || !learning.is_object())
        return std::nullopt;
    const Json &schema = member(learning, "schema_version");
    const Json &learningVersion = member(learning, "version");
    const Json &checksum = member(learning, "checksum");
    const Json &factCount = member(learning, "fact_count");
    // Type tests come before each get(), which could otherwise throw. Comparing the two versions
    // as JSON values also refuses a learning version that is no string.
    if (!json_util::isInteger(schema) || schema.get<qint64>() != 1 || learningVersion != version
        || !checksum.is_string() || !json_util::isInteger(factCount) || factCount.get<qint64>() < 0)
        return std::nullopt;
    return LearningManifest { json_util::toQString(version.get<std::string>()),
        json_util::toQString(checksum.get<std::string>()), factCount.get<qint64>() };
}

// The checksum the envelope states about itself, not one computed here; empty when it states none.
QString envelopeChecksum(const PublishedLearningRelease &release)
{
    const OrderedJson &checksum = member(release.envelope(), "checksum");
    return checksum.is_string() ? json_util::toQString(checksum.get<std::string>()) : QString();
}

// Exactly one entry of `list` (a list, else none match) with this id and
// revision, and the digest of that entry.
std::optional<QString> digestOfOnly(
    const OrderedJson &list, std::string_view idKey, const QString &id, qint64 revision)
{
    if (!list.is_array())
        return std::nullopt;
    const std::string wanted = id.toStdString();
    const OrderedJson *found = nullptr;
    for (const OrderedJson &entry : list) {
        if (!learningTextIs(member(entry, idKey), wanted) || learningInteger(member(entry, "revision")) != revision)
            continue;
        // A second match makes the answer ambiguous, so neither entry counts: two entries with the
        // same id and revision 2 give no digest.
        if (found)
            return std::nullopt;
        found = &entry;
    }
    if (!found)
        return std::nullopt;
    return learningDigest(*found);
}

// Compares whole entries as canonical text, so an entry with an extra or differing member does not
// match. The release version and checksum are not part of an entry; loadDailyEdition checks the
// binding against those itself.
bool admitted(const OrderedJson &learning, const DailyLearningBinding &b)
{
    const OrderedJson &bindings = member(learning, "daily_bindings");
    if (!bindings.is_array())
        return false;
    const OrderedJson wanted = {
        { "question", { { "id", b.questionId }, { "snapshot_sha256", b.snapshotSha256.toStdString() } } },
        { "fact",
            { { "id", b.factId.toStdString() }, { "revision", b.factRevision },
                { "checksum", b.factChecksum.toStdString() } } },
        { "announcement",
            { { "item_id", b.itemId.toStdString() }, { "revision", b.announcementRevision },
                { "checksum", b.announcementChecksum.toStdString() } } },
    };
    const std::string text = canonicalJson(wanted);
    int matches = 0;
    for (const OrderedJson &entry : bindings) {
        if (canonicalJson(entry) == text)
            ++matches;
    }
    // A duplicated binding is refused just like a missing one.
    return matches == 1;
}

} // namespace

PublishedLearningService::PublishedLearningService(std::shared_ptr<ContentSyncService> contentSync,
    std::shared_ptr<PreferencesStore> preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(requireService(std::move(preferences), "PreferencesStore"))
{
    // A release runs to megabytes: in a file of its own, a flag write never rewrites it.
    m_preferences->keepInOwnFile(QString::fromLatin1(kCacheKey));
    // The fetchers keep the sync service alive for as long as a call runs.
    std::shared_ptr<ContentSyncService> sync = requireService(std::move(contentSync), "ContentSyncService");
    m_fetchManifest = [sync]() { return sync->fetchLearningManifest(); };
    m_fetchBundle = [sync](std::optional<QString> version) { return sync->fetchLearningBundle(std::move(version)); };
}

PublishedLearningService::PublishedLearningService(ManifestFetcher manifestFetcher, BundleFetcher bundleFetcher,
    std::shared_ptr<PreferencesStore> preferences, QObject *parent)
    : QObject(parent)
    , m_fetchManifest(std::move(manifestFetcher))
    , m_fetchBundle(std::move(bundleFetcher))
    , m_preferences(requireService(std::move(preferences), "PreferencesStore"))
{
    m_preferences->keepInOwnFile(QString::fromLatin1(kCacheKey));
    // Tests the members, since the parameters have already been moved from.
    if (!m_fetchManifest || !m_fetchBundle)
        throw ServiceNotFound("ContentSyncService");
}

PublishedLearningService::~PublishedLearningService() = default;

// Static, with the guarded pointer passed in, so that it can run after the service is destroyed.
// The throw ends the calling coroutine before it touches a member.
void PublishedLearningService::_alive(const Self &self)
{
    if (!self)
        throw StateError(kReplaced);
}

// Call it after each wait and before using a member. A load holding token 3 throws here once a
// refresh has raised the counter to 4.
void PublishedLearningService::_current(const Self &self, quint64 token)
{
    if (!self || self->m_requestToken != token)
        throw StateError(kReplaced);
}

// ------------------------------------------------------------------ current release

QCoro::Task<PublishedLearningRelease> PublishedLearningService::load(bool refresh)
{
    std::optional<Completion<PublishedLearningRelease>> awaited = m_inFlight;
    if (refresh || !awaited) {
        // Raising the token is what overtakes older work: a running load, a queued cache write or
        // a pinned fetch fails at its next check.
        const quint64 token = ++m_requestToken;
        awaited.emplace();
        // Stored before the drive starts. A load that settles at once clears m_inFlight from
        // inside _drive, and storing it afterwards would leave a finished load looking like a
        // running one.
        m_inFlight = awaited;
        // Driven detached: the load goes on for the callers that join it
        // even when the one that started it goes away. It may also settle
        // (and be forgotten) before this call goes on.
        _drive(Self(this), token, *awaited);
    }
    // Waits on the local copy, because m_inFlight may by now be empty or belong to a newer load.
    co_return co_await awaited->wait();
}

// Static and working on copies, so it can still settle `done` for the waiters when the service has
// gone.
QCoro::Task<> PublishedLearningService::_drive(Self self, quint64 token, Completion<PublishedLearningRelease> done)
{
    Completion<PublishedLearningRelease> inner;
    // The outcome, value or exception, lands in `inner`, so the clean-up below runs either way.
    // Its token test keeps an overtaken load from clearing the entry of its successor.
    co_await completeFrom<PublishedLearningRelease>(self->_load(token), inner);
    // Forgotten before the waiters hear of it, so that their next call reads
    // the manifest again.
    if (self && self->m_requestToken == token)
        self->m_inFlight.reset();
    try {
        done.setValue(inner.get());
    } catch (...) {
        done.setError(std::current_exception());
    }
}

QCoro::Task<PublishedLearningRelease> PublishedLearningService::_load(quint64 token)
{
    // Taken before the first wait, after which `this` may no longer exist.
    const Self self(this);
    std::optional<Json> manifest;
    try {
        manifest = co_await m_fetchManifest();
    } catch (...) {
        manifest.reset(); // a failed read counts as no manifest
    }
    _current(self, token);
    const std::optional<PublishedLearningRelease> cached = co_await _cached(token);
    _current(self, token);

    // An unreadable manifest says nothing about the release, so the cache is served and left in
    // place.
    if (!manifest) {
        if (!cached)
            fail(kOffline);
        qCDebug(lcLearning) << "Learning manifest unavailable; serving the cached release offline";
        co_return cached->offline();
    }

    const Json &learning = member(*manifest, "learning");
    // Only the JSON value true counts as active; 1 or a missing field does not. The cache is
    // dropped before failing, so that a later offline load cannot serve a withdrawn release.
    if (member(*manifest, "active") != Json(true) || learning.is_null()) {
        co_await _writeCache(token, std::nullopt);
        fail(kNotAvailable);
    }
    const std::optional<LearningManifest> announced = readManifest(*manifest);
    // Unlike a manifest that could not be read, one that was read but is malformed also costs the
    // cache.
    if (!announced) {
        co_await _writeCache(token, std::nullopt);
        fail(kManifestInvalid);
    }

    // All three must agree. A cached release with the right version and checksum but 40 records
    // against a fact_count of 41 is downloaded again.
    if (cached && cached->facts().releaseVersion() == announced->version
        && envelopeChecksum(*cached) == announced->checksum
        && qint64(cached->facts().records().size()) == announced->factCount)
        co_return *cached;

    // The outdated copy goes before the download, so if that fails, a later load without a
    // manifest finds nothing to serve.
    co_await _writeCache(token, std::nullopt);
    _current(self, token);
    std::optional<Json> envelope = co_await m_fetchBundle(announced->version);
    _current(self, token);
    if (!envelope)
        fail(kCurrentUnavailable);

    // The manifest's checksum and count go along as expectations. _cached and _pinned have no such
    // announcement to pass.
    PublishedLearningRelease release = PublishedLearningRelease::fromEnvelope(OrderedJson(std::move(*envelope)),
        announced->version, { .expectedChecksum = announced->checksum, .expectedFactCount = announced->factCount });
    // Written only once the envelope has been accepted, in the form _cached parses back. A refused
    // write fails the whole load, although the release itself is good.
    co_await _writeCache(token, QString::fromStdString(compactJson(release.envelope())));
    qCDebug(lcLearning) << "Cached learning release" << announced->version;
    co_return release;
}

QCoro::Task<std::optional<PublishedLearningRelease>> PublishedLearningService::_cached(quint64 token)
{
    const std::optional<QString> text = m_preferences->getString(QString::fromLatin1(kCacheKey));
    if (!text)
        co_return std::nullopt;
    try {
        std::optional<OrderedJson> envelope = json_util::tryParseOrdered(text->toUtf8());
        const OrderedJson &version = envelope ? member(*envelope, "version") : OrderedJson();
        if (version.is_string()) {
            // Copied out before the envelope is moved from. The envelope is checked against its
            // own version here; _load compares it with the manifest.
            const QString name = json_util::toQString(version.get<std::string>());
            co_return PublishedLearningRelease::fromEnvelope(std::move(*envelope), name);
        }
    } catch (const std::exception &e) {
        qCDebug(lcLearning) << "Cached learning release refused:" << e.what();
    }
    // Reached by unparsable text, a missing version and a refused envelope alike. It stands
    // outside the handler because a catch block cannot contain co_await.
    co_await _writeCache(token, std::nullopt);
    co_return std::nullopt;
}

QCoro::Task<> PublishedLearningService::_writeCache(quint64 token, std::optional<QString> text)
{
    const Self self(this);
    const std::shared_ptr<PreferencesStore> store = m_preferences;
    // The step may have to wait its turn in the queue, so it holds copies and checks the token
    // when it runs, not when it is queued. An overtaken load thus cannot overwrite what a newer
    // one stored.
    const std::function<QCoro::Task<>()> step = [self, token, store, text]() -> QCoro::Task<> {
        _current(self, token);
        const QString key = QString::fromLatin1(kCacheKey);
        try {
            if (text)
                store->setString(key, *text);
            else
                store->remove(key);
        } catch (const PreferencesError &e) {
            qCDebug(lcLearning) << "Learning cache write refused:" << e.userMessage();
            throw StateError(kCacheNotUpdated);
        }
        // Checked again so that a load overtaken during the write does not go on; _load returns
        // its release after the last write without a check of its own.
        _current(self, token);
        co_return;
    };
    co_await m_writes.enqueue<void>(step);
}

// ------------------------------------------------------------------ derived

QCoro::Task<PublishedLearningRelease> PublishedLearningService::_pinned(
    PublishedLearningRelease release, std::optional<QString> version)
{
    // No version, or the one already loaded, needs no second fetch.
    if (!version || version == release.facts().releaseVersion())
        co_return release;
    const Self self(this);
    // Reads the token without raising it: a pinned fetch overtakes nobody, but a load started
    // meanwhile overtakes it. Its result is not cached.
    const quint64 token = m_requestToken;
    std::optional<Json> envelope = co_await m_fetchBundle(*version);
    _current(self, token);
    if (!envelope)
        fail(kPinnedUnavailable);
    co_return PublishedLearningRelease::fromEnvelope(OrderedJson(std::move(*envelope)), *version);
}

QCoro::Task<FactCatalog> PublishedLearningService::loadCatalog(std::optional<QString> version)
{
    const Self self(this);
    const PublishedLearningRelease current = co_await load();
    _alive(self);
    // From here on only locals are used, so no further check that the service is alive is needed.
    const PublishedLearningRelease pinned = co_await _pinned(current, version);
    co_return pinned.facts().availableIn(current.facts());
}

QCoro::Task<EditorialCatalog> PublishedLearningService::loadEditorial(std::optional<QString> version)
{
    const Self self(this);
    const PublishedLearningRelease current = co_await load();
    _alive(self);
    const PublishedLearningRelease pinned = co_await _pinned(current, version);
    // Only the pinned release must have a collection; the current one's is handed on as it is,
    // even when absent.
    if (!pinned.editorial())
        fail(kNoEditorial);
    co_return pinned.editorial()->availableIn(current.editorial());
}

QCoro::Task<FactPractice> PublishedLearningService::loadPractice(
    QString factId, qint64 revision, std::optional<QString> version)
{
    const Self self(this);
    const PublishedLearningRelease current = co_await load();
    _alive(self);
    // Availability is asked by id alone, the content below by id and revision. Revision 2 is still
    // served from a pinned release when the current one has moved on to revision 3.
    if (!current.facts().resolve(factId))
        fail(kPracticeUnavailable);
    const PublishedLearningRelease pinned = co_await _pinned(current, version);
    const std::optional<FactRecord> fact = pinned.facts().resolve(factId, revision);
    if (!fact || fact->questionIds.isEmpty())
        fail(kPracticeUnavailable);
    FactPractice practice { .contentRelease = pinned.facts().releaseVersion(),
        .isOffline = current.facts().isOffline(),
        .fact = *fact,
        .questions = {} };
    // Keeps the fact's question order. One missing snapshot fails the whole practice rather than
    // shortening it.
    for (qint64 id : fact->questionIds) {
        const QuestionPtr question = pinned.facts().questionSnapshots().value(id);
        if (!question)
            fail(kPracticeUnavailable);
        practice.questions.append(question);
    }
    co_return practice;
}

QCoro::Task<DailyLearningEdition> PublishedLearningService::loadDailyEdition(DailyLearningBinding binding)
{
    const Self self(this);
    // Forces a fresh manifest read, which also makes any load already running fail as replaced.
    const PublishedLearningRelease current = co_await load(true);
    _alive(self);

    // Looks up by id only, since the current release may hold newer revisions than the binding
    // names. An offline release cannot vouch for today's availability.
    const bool available = !current.facts().isOffline() && current.facts().resolve(binding.factId)
        && current.editorial() && current.editorial()->resolve(binding.itemId);
    if (!available)
        fail(kDailyUnavailable);

    const PublishedLearningRelease pinned = co_await _pinned(current, binding.releaseVersion);
    const std::optional<FactRecord> fact = pinned.facts().resolve(binding.factId, binding.factRevision);
    std::optional<EditorialRecord> item;
    if (pinned.editorial())
        item = pinned.editorial()->resolve(binding.itemId, binding.announcementRevision);

    const OrderedJson &learning = member(pinned.envelope(), "learning");
    if (!admitted(learning, binding))
        fail(kNotAdmitted);

    const OrderedJson &editorial = member(learning, "editorial");
    // A static array lets `items` bind to an lvalue in both cases; an empty list simply yields no
    // digest.
    static const OrderedJson noItems = OrderedJson::array();
    const OrderedJson &items = editorial.is_object() ? member(editorial, "items") : noItems;
    const QuestionPtr question = pinned.facts().questionSnapshots().value(binding.questionId);
    // Ties the binding to the pinned content: release checksum, question snapshot, the fact's own
    // question list, the announcement's target, and digests recomputed from the raw entries. The
    // order matters, as question, fact and item are tested before they are used. A missing digest
    // compares unequal to any checksum.
    const bool verified = envelopeChecksum(pinned) == binding.releaseChecksum
        && pinned.snapshotChecksums().value(binding.questionId) == binding.snapshotSha256 && question && fact
        && fact->questionIds.contains(binding.questionId) && item && item->destinationType == QLatin1String("fact")
        && item->destinationId == binding.factId && item->destinationRevision == binding.factRevision
        && digestOfOnly(member(learning, "facts"), "id", binding.factId, binding.factRevision) == binding.factChecksum
        && digestOfOnly(items, "id", binding.itemId, binding.announcementRevision) == binding.announcementChecksum;
    if (!verified)
        fail(kVerificationFailed);

    // Kept only when strictly newer: with revision 2 pinned, a current 3 is reported and a current
    // 2 is dropped.
    std::optional<FactRecord> newerFact = current.facts().resolve(binding.factId);
    if (newerFact && newerFact->revision <= fact->revision)
        newerFact.reset();

    // Holds just the bound question, not all those of the fact. Offline releases were refused
    // above, hence the fixed false.
    FactPractice practice { .contentRelease = pinned.facts().releaseVersion(),
        .isOffline = false,
        .fact = *fact,
        .questions = { question } };
    co_return DailyLearningEdition { .binding = std::move(binding),
        .fact = *fact,
        .newerFact = std::move(newerFact),
        .announcement = *item,
        .practice = std::move(practice) };
}
