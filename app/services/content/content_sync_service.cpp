/*
 * Brings the published question bundle from the server into a cache file, and serves the daily
 * challenge, learning, statistics, feedback and erasure calls over the same RPC path. A sync
 * compares the manifest's version with the cached one, downloads and verifies the bundle, then
 * writes the file before the preference keys that vouch for it; readers accept the file only when
 * its digest matches the stored one. _nakamaRpc turns most failures into an empty optional. The
 * daily challenge and the practice pick share m_practiceMode, which decides whether answers are
 * sent. Coroutines that use members after an await hold a QPointer and test it first.
 */
#include "services/content/content_sync_service.h"

#include "utils/app_error.h"
#include "services/network/http_client.h"
#include "utils/local_time.h"
#include "utils/canonical_json.h"
#include "utils/compact_json.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/backend/nakama_service.h"
#include "services/content/question_service.h"
#include "utils/clock.h"
#include "utils/deadline.h"
#include "services/storage/preferences_store.h"
#include "utils/log.h"
#include "utils/private_files.h"
#include "utils/service_locator.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

namespace {

// 604,800,000 ms, used both for the age of the publication and for the window in which a question
// counts as new.
constexpr qint64 kWeekMs = 7LL * 24 * 3600 * 1000;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

void debugLine(const QString &text)
{
    qCDebug(lcContent).noquote() << text;
}

// Must be given a real exception, since rethrowing a null pointer is undefined; the callers pass
// std::current_exception() from inside a catch block.
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Strict on purpose of type: a missing member, null, 1 or "true" all read as false, so an unclear
// answer never switches anything on.
bool isTrue(const Json &object, const char *member)
{
    const auto it = object.find(member);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<qint64> integerMember(const Json &object, const char *member)
{
    const auto it = object.find(member);
    if (it == object.end() || !json_util::isInteger(*it))
        return std::nullopt;
    return it->get<qint64>();
}

// A member of the wrong type reads as absent here, whereas optionalTextMember() throws for it. The
// choice between the two decides whether a malformed member is ignored or stops the operation.
std::optional<QString> textMember(const Json &object, const char *member)
{
    const auto it = object.find(member);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return json_util::toQString(it->get<std::string>());
}

// A member that must be text when present; null counts as absent.
std::optional<QString> optionalTextMember(const Json &object, const char *member)
{
    // In _syncIfNewer() the throw below ends the sync before anything is downloaded or written.
    const auto it = object.find(member);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw AppError(std::string("manifest member \"") + member + "\" is not a text");
    return json_util::toQString(it->get<std::string>());
}

// Gives the parsers one input for both cases: an absent member and an explicit null look the same
// to them.
OrderedJson memberOrNull(const Json &object, const char *member)
{
    const auto it = object.find(member);
    return it == object.end() ? OrderedJson() : OrderedJson(*it);
}

// Digest of the bytes exactly as they stand. It differs from the digest of the canonical JSON when
// layout or member order differs, so the two must not be compared with each other.
QString digestOf(const QByteArray &bytes)
{
    return contentDigest(std::string_view(bytes.constData(), size_t(bytes.size())));
}

} // namespace

ContentSyncService::ContentSyncService(
    std::shared_ptr<NakamaService> session, ContentSyncOptions options, QObject *parent)
    : QObject(parent)
    , m_session(requireService(std::move(session), "NakamaService"))
    , m_options(std::move(options))
{
    // Has to come before the next statement, which dereferences the pointer.
    requireService(m_options.preferences, "PreferencesStore");
    // A bundle an earlier version stored as a preference can reach megabytes;
    // it is only ever removed, and one above the bounds is never even read.
    m_options.preferences->keepInOwnFile(key(kLegacyBundleKey), m_options.bundleBounds.maxEscapedBytes());
    requireService(m_options.clock, "Clock");
    // An empty folder option selects the application's own data location.
    if (m_options.cacheFolder.isEmpty())
        m_options.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

ContentSyncService::~ContentSyncService() = default;

QString ContentSyncService::_cacheFile() const
{
    return m_options.cacheFolder + QLatin1Char('/') + key(kCacheFileName);
}

QString ContentSyncService::_today() const
{
    // The first ten characters of the ISO text are the date: 2024-03-05T23:59:59Z gives
    // 2024-03-05. The day therefore changes at midnight UTC, whatever zone the device is in.
    return m_options.clock->nowUtc().toUTC().toString(Qt::ISODate).left(10);
}

// ------------------------------------------------------------------ RPCs

QCoro::Task<std::optional<Json>> ContentSyncService::_nakamaRpc(QString id, Json payload,
                                                                std::optional<qint64> maxAnswerBytes)
{
    // Nothing of `this` is touched after the await: a late answer (feedback
    // past its time limit) may arrive after the service is gone.
    const std::shared_ptr<NakamaService> session = m_session;
    try {
        // Not a conditional of two awaits: g++ 12 destroys such a frame wrongly.
        QCoro::Task<Json> call = maxAnswerBytes ? session->rpcWithAnswerBound(id, std::move(payload), *maxAnswerBytes)
                                                : session->rpc(id, std::move(payload));
        Json answer = co_await std::move(call);
        co_return std::optional<Json>(std::move(answer));
    } catch (const HttpError &error) {
        // A throw from one handler is not caught by the handler after it, so this error leaves the
        // coroutine and the caller can log the reason. Every other failure ends as an empty
        // result.
        if (maxAnswerBytes && error.kind() == HttpError::Kind::TooLarge)
            throw AppError(QStringLiteral("the answer of %1 is larger than %2 bytes").arg(id).arg(*maxAnswerBytes));
        debugLine(QStringLiteral("Nakama social RPC failed: ") + id);
    } catch (...) {
        debugLine(QStringLiteral("Nakama social RPC failed: ") + id);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> ContentSyncService::_contentRpc(ContentKind kind, std::optional<QString> version)
{
    QString id;
    Json payload = Json::object();
    std::optional<qint64> maxAnswerBytes;
    switch (kind) {
    case ContentKind::manifest:
        id = key(kManifestRpc);
        break;
    case ContentKind::bundle:
        id = key(kBundleRpc);
        // Without a version the bundle request sends an empty text, while the learning request
        // below leaves the member out.
        payload["version"] = json_util::toStd(version.value_or(QString()));
        // The answer carries the list as an escaped JSON string.
        maxAnswerBytes = m_options.bundleBounds.maxEscapedBytes();
        break;
    case ContentKind::learning:
        id = key(kLearningRpc);
        if (version)
            payload["version"] = json_util::toStd(*version);
        break;
    case ContentKind::daily:
        id = key(kDailyRpc);
        break;
    }
    co_return co_await _nakamaRpc(id, std::move(payload), maxAnswerBytes);
}

// ------------------------------------------------------------------ question bundle

QCoro::Task<bool> ContentSyncService::syncIfNewer()
{
    // The lambda captures this guard instead of `this`, since it may be run when the service is
    // already gone.
    QPointer<ContentSyncService> self(this);
    // Not a coroutine lambda: the joined work may outlive this caller's frame.
    const std::function<QCoro::Task<bool>()> start = [self]() { return _runSync(self); };
    co_return co_await m_sync.run(start);
}

QCoro::Task<bool> ContentSyncService::_runSync(QPointer<ContentSyncService> self)
{
    // `self` is a by-value parameter, so it lives in this coroutine's own frame. The test covers a
    // service destroyed before the work begins.
    if (!self)
        co_return false;
    co_return co_await self->_syncIfNewer();
}

QCoro::Task<std::optional<Json>> ContentSyncService::_fetchManifest()
{
    co_return co_await _contentRpc(ContentKind::manifest);
}

QCoro::Task<std::optional<Json>> ContentSyncService::_fetchBundle(QString version)
{
    std::optional<Json> answer = co_await _contentRpc(ContentKind::bundle, version);
    if (!answer)
        co_return std::nullopt;
    const auto it = answer->find("bundle");
    if (it == answer->end() || !it->is_array())
        co_return std::nullopt;
    // Moved out of the answer, because a copy would hold a list of possibly several megabytes
    // twice.
    co_return std::optional<Json>(std::move(*it));
}

QCoro::Task<bool> ContentSyncService::_syncIfNewer()
{
    QPointer<ContentSyncService> self(this);
    try {
        const std::optional<Json> manifest = co_await _fetchManifest();
        // `self` is tested first because everything after this await uses members.
        if (!self || !manifest || !isTrue(*manifest, "active"))
            co_return false;
        const std::optional<QString> version = optionalTextMember(*manifest, "version");
        const std::optional<QString> checksum = optionalTextMember(*manifest, "checksum");
        // Both are needed: the version to tell whether there is anything to fetch, the checksum to
        // verify what arrives.
        if (!version || !checksum)
            co_return false;

        PreferencesStore &preferences = *m_options.preferences;
        const std::optional<QString> cachedVersion = preferences.getString(key(kCachedVersionKey));
        // A matching version is not enough; the file must also read back intact. A damaged file is
        // discarded by that read, and the same version is then downloaded again.
        if (cachedVersion == version && _readCachedBundleNow()) {
            debugLine(QStringLiteral("Content sync: already on version ") + *version);
            co_return false;
        }
        debugLine(QStringLiteral("Content sync: ") + cachedVersion.value_or(QStringLiteral("null"))
            + QStringLiteral(" -> ") + *version);

        std::optional<Json> bundle = co_await _fetchBundle(*version);
        // A second await has passed, so the guard is tested again before the options are used.
        if (!self || !bundle)
            co_return false;
        const BundleBounds &bounds = m_options.bundleBounds;
        // The count is checked before serialising, so an oversized list is refused before its text
        // is built.
        bounds.checkQuestions(qsizetype(bundle->size()), QStringLiteral("the bundle"));

        // Our writer keeps a lone surrogate as its escape, where dump() throws.
        QByteArray fileText = QByteArray::fromStdString(compactJson(*bundle));
        bounds.checkBytes(fileText.size(), QStringLiteral("the bundle's text"));
        // The manifest's checksum covers the canonical form, so it is compared with that digest
        // and not with one of `fileText`. The file gets its own digest further down.
        const QString canonicalDigest = contentDigest(canonicalJson(*bundle));
        // Frees the parsed list before the file is written; only its text is needed from here on.
        bundle.reset();
        if (canonicalDigest != *checksum) {
            debugLine(QStringLiteral("Bundle checksum mismatch: expected ") + *checksum + QStringLiteral(", got ")
                + canonicalDigest);
            co_return false;
        }

        // The file goes first: a stop before the keys leaves a file whose
        // digest no longer matches, which the next read discards.
        if (!makePrivateFolder(m_options.cacheFolder))
            throw AppError("cannot create the cache folder");
        // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed
        // write leaves the earlier cache file as it was.
        QSaveFile file(_cacheFile());
        if (!file.open(QIODevice::WriteOnly))
            throw AppError("cannot write the cache file: " + file.errorString().toStdString());
        // Set before any content is written, so the text is not first stored under wider
        // permissions.
        file.setPermissions(kPrivateFileMode);
        // The result needs no check here: QSaveFile remembers a write error and commit() then
        // returns false.
        file.write(fileText);
        if (!file.commit())
            throw AppError("cannot write the cache file: " + file.errorString().toStdString());
        preferences.setString(key(kCachedVersionKey), *version);
        // Taken over the same bytes that were written, because _readCachedBundleNow() hashes the
        // raw file without parsing it.
        preferences.setString(key(kCachedChecksumKey), digestOf(fileText));
        if (const auto publishedAt = textMember(*manifest, "published_at"))
            preferences.setString(key(kCachedPublishedAtKey), *publishedAt);
        debugLine(QStringLiteral("Cached bundle ") + *version);
        // True means that a new file was stored. An up-to-date cache gives false just as a failure
        // does, so false does not mean that no bundle is available.
        co_return true;
    } catch (...) {
        debugLine(QStringLiteral("Content sync failed: ") + describe(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<std::optional<QByteArray>> ContentSyncService::readCachedBundle()
{
    co_return _readCachedBundleNow();
}

std::function<QCoro::Task<std::optional<QByteArray>>()> ContentSyncService::cachedBundleReader()
{
    // The reader can be kept longer than the service; it then gives none.
    QPointer<ContentSyncService> self(this);
    // The captured guard lives in the lambda object, not in the coroutine frame. The body never
    // suspends; adding an await would require the returned function to outlive its task.
    return [self]() -> QCoro::Task<std::optional<QByteArray>> {
        if (!self)
            co_return std::nullopt;
        co_return self->_readCachedBundleNow();
    };
}

std::optional<QByteArray> ContentSyncService::_readCachedBundleNow()
{
    try {
        QFile file(_cacheFile());
        if (!file.exists())
            return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            throw AppError("cannot open the cache file: " + file.errorString().toStdString());
        const BundleBounds &bounds = m_options.bundleBounds;
        const QString what = QStringLiteral("the cache file");
        // Checked from the file's size before readAll(), so a file over the bound is never loaded
        // into memory.
        bounds.checkBytes(file.size(), what);
        QByteArray text = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw AppError("cannot read the cache file: " + file.errorString().toStdString());
        file.close();

        PreferencesStore &preferences = *m_options.preferences;
        const std::optional<QString> stored = preferences.getString(key(kCachedChecksumKey));
        // Without a stored digest the file cannot be verified, so it is not used, but it is not
        // removed either.
        if (!stored)
            return std::nullopt;
        // When the count is over its bound, the check throws into the catch below and the caller
        // gets none, although the digest matched.
        if (digestOf(text) == *stored) {
            // Kept: the next sync replaces it.
            bounds.checkQuestions(BundleBounds::countListItems(text), what);
            return text;
        }

        // The version key goes together with the file. Left behind, it would still name a bundle
        // that is no longer cached.
        debugLine(QStringLiteral("Cached bundle checksum mismatch, discarding"));
        QFile::remove(_cacheFile());
        preferences.remove(key(kLegacyBundleKey));
        preferences.remove(key(kCachedVersionKey));
        preferences.remove(key(kCachedChecksumKey));
        return std::nullopt;
    } catch (...) {
        debugLine(QStringLiteral("Read cached bundle failed: ") + describe(std::current_exception()));
    }
    return std::nullopt;
}

QCoro::Task<std::optional<RecentContentInfo>> ContentSyncService::recentContentInfo()
{
    try {
        const std::optional<QString> publishedText = m_options.preferences->getString(key(kCachedPublishedAtKey));
        if (!publishedText)
            co_return std::nullopt;
        // Extended or basic form; no zone named: the device's local time.
        const std::optional<QDateTime> published = parseIsoDateTime(*publishedText, LocalZone::of(*m_options.clock));
        if (!published)
            co_return std::nullopt;
        const QDateTime now = m_options.clock->nowUtc().toUTC();
        // Exactly seven days still passes, and a publication time in the future gives a negative
        // age and passes too. This test comes first because it spares reading, hashing and parsing
        // the file.
        if (published->msecsTo(now) > kWeekMs)
            co_return std::nullopt;

        const std::optional<QByteArray> text = _readCachedBundleNow();
        if (!text)
            co_return std::nullopt;
        const std::optional<Json> list = json_util::tryParse(*text);
        if (!list || !list->is_array())
            co_return std::nullopt;

        // With now at 15 May 12:00 UTC the cut-off is 8 May 12:00. A question introduced on 8 May
        // counts from midnight, falls before it and is left out; one of 9 May is counted.
        const QDateTime cutOff = now.addMSecs(-kWeekMs);
        qint64 count = 0;
        for (const Json &item : *list) {
            if (!item.is_object())
                continue;
            const std::optional<QString> introduced = textMember(item, "introduced_on");
            if (!introduced)
                continue;
            // The member holds only a date, so midnight UTC is added to compare it with `now`.
            // Text that does not parse gives an invalid value and is skipped, as are dates still
            // to come.
            const QDateTime day = QDateTime::fromString(*introduced + QStringLiteral("T00:00:00Z"), Qt::ISODate);
            if (day.isValid() && day >= cutOff && day <= now)
                ++count;
        }
        // No new questions is reported as none, so a returned count is at least 1.
        if (count == 0)
            co_return std::nullopt;
        RecentContentInfo info;
        info.count = count;
        co_return info;
    } catch (...) {
        debugLine(QStringLiteral("recentContentInfo failed: ") + describe(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> syncQuestionBundle(ContentSyncService *sync, QuestionService *questions)
{
    // The question service may be destroyed while the sync runs. `sync` itself is used only to
    // start the call.
    QPointer<QuestionService> bank(questions);
    const bool stored = co_await sync->syncIfNewer();
    // The bank is told to reload only when the cache file has really changed.
    if (stored && bank)
        bank->invalidateCache();
    co_return stored;
}

// ------------------------------------------------------------------ daily

QCoro::Task<std::optional<qint64>> ContentSyncService::fetchDailyChallenge()
{
    QPointer<ContentSyncService> self(this);
    // Cleared before the request, so a failed fetch leaves no question from an earlier day, and
    // answers are no longer held back by an earlier practice round.
    m_dailyQuestion.reset();
    m_dailyChallengeDate.reset();
    m_practiceMode = false;

    const std::optional<Json> answer = co_await _contentRpc(ContentKind::daily);
    if (!self || !answer)
        co_return std::nullopt;
    const std::optional<qint64> questionId = integerMember(*answer, "question_id");
    const std::optional<QString> date = textMember(*answer, "challenge_date");
    // An absent date never equals today's, so it is refused along with yesterday's or tomorrow's
    // challenge.
    if (!isTrue(*answer, "available") || !questionId || *questionId <= 0 || date != _today())
        co_return std::nullopt;

    QuestionPtr question;
    const auto carried = answer->find("question");
    if (carried != answer->end() && carried->is_object())
        question = Question::tryFromJson(OrderedJson(*carried));
    // A carried question is optional: one that is missing or does not parse still lets the id
    // through, with m_dailyQuestion left null. One that parses but has another id makes the whole
    // answer contradictory, and it is refused.
    if (question && question->id != *questionId)
        co_return std::nullopt;

    // Set only after all checks have passed, so the members never describe a refused challenge.
    m_dailyChallengeDate = *date;
    m_dailyQuestion = question;
    co_return std::optional<qint64>(*questionId);
}

QCoro::Task<QuestionPtr> ContentSyncService::practiceForToday(QList<QuestionPtr> questions)
{
    const QString today = _today();
    // Set before the candidates are looked at, so recordChallengeAnswer() sends nothing even when
    // there is no question to practise. fetchDailyChallenge() lifts it again.
    m_practiceMode = true;
    m_dailyChallengeDate = today;

    QList<QuestionPtr> candidates;
    for (const QuestionPtr &q : questions) {
        if (q
            && (q->type == QuestionType::mcq || q->type == QuestionType::binary
                || q->type == QuestionType::twoTruthsLie))
            candidates.append(q);
    }
    if (candidates.isEmpty())
        co_return QuestionPtr();
    // Ordered by id so that the pick does not depend on the order in which the caller lists the
    // questions.
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const QuestionPtr &a, const QuestionPtr &b) { return a->id < b->id; });

    PreferencesStore &preferences = *m_options.preferences;
    try {
        // A pick already stored for today wins over a new calculation, so the question stays the
        // same when the list grows or shrinks during the day. If it is no longer among the
        // candidates, a new one is chosen below.
        const std::optional<QString> stored = preferences.getString(key(kPracticeKey));
        const std::optional<Json> pick = stored ? json_util::tryParse(stored->toUtf8()) : std::nullopt;
        if (pick && pick->is_object() && textMember(*pick, "date") == today) {
            if (const auto id = integerMember(*pick, "question_id")) {
                for (const QuestionPtr &q : candidates) {
                    if (q->id == *id)
                        co_return QuestionPtr(q);
                }
            }
        }
    } catch (...) {
        debugLine(QStringLiteral("Daily practice pick unreadable: ") + describe(std::current_exception()));
    }

    // Whole days since 1970-01-01 UTC: 2024-01-01 is day 19723, which with 10 candidates gives
    // position 3, and the next day gives 4.
    const qint64 dayNumber
        = QDateTime(QDate::fromString(today, Qt::ISODate), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() / 86400000;
    // In C++ the remainder of a negative number is negative. For day -3 and 10 candidates, adding
    // the size turns -3 into 7, which at() accepts.
    const qsizetype position = qsizetype(((dayNumber % candidates.size()) + candidates.size()) % candidates.size());
    const QuestionPtr chosen = candidates.at(position);
    try {
        Json record = { { "date", json_util::toStd(today) }, { "question_id", chosen->id } };
        preferences.setString(key(kPracticeKey), QString::fromStdString(compactJson(record)));
    } catch (...) {
        // A failed write does not withhold the question; the same list gives the same pick again
        // today.
        debugLine(QStringLiteral("Daily practice pick not stored: ") + describe(std::current_exception()));
    }
    co_return chosen;
}

QCoro::Task<std::optional<DailyLearningBinding>> ContentSyncService::fetchDailyLearning()
{
    QPointer<ContentSyncService> self(this);
    const std::optional<Json> answer = co_await _contentRpc(ContentKind::daily);
    if (!self || !answer)
        co_return std::nullopt;
    const QString today = _today();
    const std::optional<qint64> questionId = integerMember(*answer, "question_id");
    // Unlike fetchDailyChallenge(), this method leaves the daily members and the practice flag
    // alone, so it can be called without disturbing a challenge in progress.
    if (!isTrue(*answer, "available") || textMember(*answer, "challenge_date") != today || !questionId)
        co_return std::nullopt;

    std::optional<DailyLearningBinding> binding = DailyLearningBinding::tryParse(
        memberOrNull(*answer, "daily_learning"), today, *questionId, memberOrNull(*answer, "forum_sections"));
    if (!binding)
        co_return std::nullopt;

    const auto carried = answer->find("question");
    // A missing or non-integer id compares as different and is refused.
    if (carried == answer->end() || !carried->is_object() || integerMember(*carried, "id") != binding->questionId)
        co_return std::nullopt;
    // A copy, because `answer` is const and a member has to be taken out before hashing. The
    // expected digest is compared with the question without "introduced_on", so that date may
    // change freely, while a change to any other member makes the binding fail.
    Json snapshot = *carried;
    snapshot.erase("introduced_on");
    if (contentDigest(canonicalJson(snapshot)) != binding->snapshotSha256)
        co_return std::nullopt;
    co_return binding;
}

QCoro::Task<std::optional<DailyForumSections>> ContentSyncService::fetchForumSections()
{
    const std::optional<Json> answer = co_await _contentRpc(ContentKind::daily);
    if (!answer)
        co_return std::nullopt;
    // The sections do not depend on the question: they are parsed even when the answer offers no
    // challenge for today.
    co_return DailyForumSections::tryParse(memberOrNull(*answer, "forum_sections"));
}

QCoro::Task<std::optional<Json>> ContentSyncService::fetchLearningManifest()
{
    co_return co_await _contentRpc(ContentKind::manifest);
}

QCoro::Task<std::optional<Json>> ContentSyncService::fetchLearningBundle(std::optional<QString> version)
{
    // The answer is passed on as it came; checking its content is left to the caller.
    co_return co_await _contentRpc(ContentKind::learning, version);
}

QCoro::Task<bool> ContentSyncService::recordChallengeAnswer(QString challengeDate, qint64 questionId, int choiceIndex)
{
    // A practice question is not the server's challenge, so its answer stays on the device. The
    // caller gets the same false as for a failed call.
    if (m_practiceMode)
        co_return false;
    const QString id = key(kAnswerRpc);
    Json payload = { { "challenge_date", json_util::toStd(challengeDate) }, { "question_id", questionId },
        { "choice_index", choiceIndex } };
    const std::optional<Json> answer = co_await _nakamaRpc(id, std::move(payload));
    co_return answer &&isTrue(*answer, "ok");
}

QCoro::Task<std::optional<ChallengeStats>> ContentSyncService::fetchChallengeStats(QString challengeDate)
{
    try {
        const QString id = key(kStatsRpc);
        Json payload = { { "challenge_date", json_util::toStd(challengeDate) } };
        const std::optional<Json> answer = co_await _nakamaRpc(id, std::move(payload));
        if (!answer)
            co_return std::nullopt;
        const std::optional<qint64> total = integerMember(*answer, "total_answers");
        // A total of zero gives none, so returned statistics have at least one answer to divide
        // by.
        if (!total || *total <= 0)
            co_return std::nullopt;
        ChallengeStats stats;
        stats.totalAnswers = *total;
        co_return stats;
    } catch (...) {
        debugLine(QStringLiteral("Nakama challenge stats response was invalid"));
    }
    co_return std::nullopt;
}

QCoro::Task<QuestionFeedbackResult> ContentSyncService::submitQuestionFeedback(qint64 questionId, int verdict)
{
    const QString id = key(kFeedbackRpc);
    Json payload = { { "question_id", questionId }, { "verdict", verdict } };
    std::optional<Json> answer;
    try {
        // The request itself runs on; a late answer is dropped.
        answer = co_await withDeadline(_nakamaRpc(id, std::move(payload)), m_options.feedbackTimeout);
    } catch (...) {
        // A timeout does not show that the server refused the verdict; it may still have been
        // stored, hence unconfirmed.
        co_return QuestionFeedbackResult::unconfirmed;
    }
    if (!answer || !isTrue(*answer, "ok"))
        co_return QuestionFeedbackResult::unconfirmed;
    // The member must be a boolean to tell a first verdict from a repeated one. An answer with ok
    // but without it stays unconfirmed.
    const auto duplicate = answer->find("duplicate");
    if (duplicate == answer->end() || !duplicate->is_boolean())
        co_return QuestionFeedbackResult::unconfirmed;
    co_return duplicate->get<bool>() ? QuestionFeedbackResult::duplicate : QuestionFeedbackResult::recorded;
}

QCoro::Task<bool> ContentSyncService::deleteRemoteGameplayData()
{
    // Photo reviews stop and ask again whatever the server then answers.
    if (m_options.erasure)
        m_options.erasure->notifyListeners();
    const QString id = key(kPrivacyDeleteRpc);
    const std::optional<Json> answer = co_await _nakamaRpc(id);
    // Both flags are required: ok alone, without the confirmation that the account was kept, is
    // reported as false.
    co_return answer &&isTrue(*answer, "ok") && isTrue(*answer, "account_kept");
}

bool ContentSyncService::serverConfigured() const
{
    return m_session && m_session->serverConfigured();
}
