/*
 * Runs the published learning service against a fake game server. A manifest call says which
 * release is current, a bundle call delivers it, and a release that passes its checks is cached in
 * preferences. Tests shape a release or a manifest, start a load, and then look at the result or
 * the user message, at the remote calls in content.log, and at what is left under the cache key.
 * The log grows until it is cleared, which cache() does at its end, so exact log comparisons
 * depend on where that last happened.
 */
#include "services/learning/published_learning_service.h"

#include "models/learning/learning_values.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "services/storage/preferences_store.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include "message_channel.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/learning_release_fixture.h"
#include "support/memory_secure_storage.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>

using RpcReply = FakeGameServer::RpcReply;

// Readable texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// PrintTo has to stay inside Qt's namespace block: GoogleTest finds it by argument-dependent
// lookup, in the namespace where QString is declared.
QT_END_NAMESPACE

namespace {

// The two remote call names are matched against content.log, and the third is the preferences key
// of the cached release.
const QString kManifest = QStringLiteral("tamsel_content_manifest");
const QString kLearning = QStringLiteral("tamsel_learning_bundle");
const QString kCacheKey = QStringLiteral("published_learning_v1");
// The same day as the fixture's clock, which stands at noon UTC on 15 January 2026.
const QString kToday = QStringLiteral("2026-01-15");

// Expected user messages, compared word for word. Several conditions share one text, so a test
// often also checks the cache or the call log to tell them apart.
const QString kOffline = QStringLiteral("Published learning is unavailable offline.");
const QString kNotAvailable = QStringLiteral("Published learning is not available.");
const QString kManifestInvalid = QStringLiteral("The learning manifest is invalid.");
const QString kReplaced = QStringLiteral("A newer learning request replaced this response.");
const QString kDailyUnavailable = QStringLiteral("The Daily fact is not currently available.");
const QString kNotAdmitted = QStringLiteral("The Daily learning link was not admitted in its release.");
const QString kVerificationFailed = QStringLiteral("The Daily learning link failed verification.");
const QString kPracticeUnavailable = QStringLiteral("This fact practice is not available.");

// The text of an error that reaches a person, and whether it is of kind E.
template<typename E = AppError>
QString textOf(const std::exception_ptr &error)
{
    // Rethrowing lets the catch clauses test the type. The right message on an error of another
    // type than E ends in the second clause, gets the prefix and fails the comparison. A null
    // pointer means the task succeeded.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &e) {
        return e.userMessage();
    } catch (const std::exception &e) {
        return QStringLiteral("unexpected failure: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("no failure");
}

// A release whose fact "b12" has a feature "b12_feature" and a Daily binding
// of question 101 with that fact and feature.
LearningReleaseFixture dailyRelease(const std::string &version = "1.2.3")
{
    LearningReleaseFixture release(version);
    release.addEditorialItem(LearningReleaseFixture::feature(release.factEntry("b12"), "b12_feature"));
    // Goes in after the binding to "welcome" that the fixture starts with, so this entry has index
    // 1. The tests that alter a listed binding rely on that index.
    release.learning["daily_bindings"].push_back(release.bindingEntry(101, "b12", 1, "b12_feature", 1));
    return release;
}

// Builds a Daily binding by sending the fixture's JSON through the real parser, so tests start
// from a value the parser accepts. The defaults match the entry that dailyRelease() adds; other
// arguments describe a different link in the same release.
DailyLearningBinding bindingOf(const LearningReleaseFixture &release, qint64 questionId = 101,
    const std::string &factId = "b12", qint64 factRevision = 1, const std::string &itemId = "b12_feature")
{
    OrderedJson daily = release.dailyLearning(kToday.toStdString(), questionId, factId, factRevision, itemId, 1);
    const auto binding = DailyLearningBinding::tryParse(
        daily, kToday, questionId, LearningReleaseFixture::forumSections());
    // A refused fixture stops the test here with a clear reason, because reading the empty
    // optional below would be undefined.
    if (!binding)
        throw std::logic_error("fixture binding refused");
    return *binding;
}

// Members are created in the order of their declaration and destroyed in reverse, so the service
// goes before the sync service, the session, the stores and the server beneath it. Keep that order
// when adding a member.
class PublishedLearningTest : public ::testing::Test {
public:
    void SetUp() override
    {
        NakamaServiceOptions o;
        o.endpoint = server.endpoint();
        o.serverKey = server.serverKey();
        o.allowPlainLoopback = true;
        // Two seconds is the limit for one request, well under the 30 seconds that the concurrent
        // tests wait for a result.
        o.requestTimeout = std::chrono::milliseconds(2000);
        // The session shares this store with the learning cache. A test that makes writes fail
        // therefore has to establish the session first, or the session's own writes would be
        // refused as well.
        o.preferences = preferences;
        o.secureStore = std::make_shared<SecureStore>(channels);
        o.clock = clock;
        o.random = std::make_shared<SeededRandom>(3);
        session = std::make_shared<NakamaService>(deviceIds, o);
        ContentSyncOptions syncOptions;
        syncOptions.preferences = preferences;
        syncOptions.clock = clock;
        // A temporary folder for each test, removed together with the fixture, so no synced
        // content passes from one test to the next.
        syncOptions.cacheFolder = folder.path();
        sync = std::make_shared<ContentSyncService>(session, syncOptions);
        service = std::make_unique<PublishedLearningService>(sync, preferences);
    }

    // A service over the same stores, as after a restart.
    void restart() { service = std::make_unique<PublishedLearningService>(sync, preferences); }

    // Leaves `release` verified in the cache and clears the call log.
    void cache(const LearningReleaseFixture &release)
    {
        content.publishLearning(release);
        // A real load fills the cache, so it holds exactly what the service writes and not a text
        // made up by the test.
        waitForTask(service->load());
        // A fatal assertion leaves this helper but not the calling test, which would then go on
        // with an uncleared log and the failure recorded.
        ASSERT_TRUE(preferences->contains(kCacheKey));
        content.log.clear();
    }

    // The error stays in force until the manifest gets another answer; publishLearning() brings it
    // back. A reply set with queueReply() is used up by one call instead.
    void manifestFails() { content.setReply(kManifest, RpcReply::error(13, QStringLiteral("down"))); }

    // Gives no value when nothing is cached. A cached text that is not JSON or has no version
    // makes this throw, so use it where a sound cache is expected.
    std::optional<QString> cachedVersion() const
    {
        const auto text = preferences->getString(kCacheKey);
        if (!text)
            return std::nullopt;
        return QString::fromStdString(Json::parse(text->toStdString()).at("version").get<std::string>());
    }

    // Comes first because the server below takes the clock in its initialiser.
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server { clock };
    FakeContentRpcs content { server };
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage { channels };
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    // The fixed seed keeps the device id from varying between runs.
    std::shared_ptr<DeviceIdService> deviceIds
        = std::make_shared<DeviceIdService>(preferences, std::make_shared<SeededRandom>(99));
    QTemporaryDir folder;
    std::shared_ptr<NakamaService> session;
    std::shared_ptr<ContentSyncService> sync;
    std::unique_ptr<PublishedLearningService> service;
};

} // namespace

// ---------------------------------------------------------------- the current release

TEST_F(PublishedLearningTest, DownloadsVerifiesAndCachesTheAnnouncedReleaseThenReusesTheCache)
{
    const LearningReleaseFixture release;
    content.publishLearning(release);

    // Nothing is cached yet, so the manifest has to be read first to learn which version to ask
    // for, and the bundle call then names exactly that version.
    const PublishedLearningRelease first = waitForTask(service->load());
    EXPECT_EQ(first.facts().releaseVersion(), QStringLiteral("1.2.3"));
    EXPECT_FALSE(first.facts().isOffline());
    EXPECT_EQ(content.log, (QStringList { kManifest, kLearning }));
    EXPECT_EQ(content.payloads(kLearning), QList<Json> { Json({ { "version", "1.2.3" } }) });
    // The cache keeps the whole envelope, so its digest can be checked again after a restart.
    // Comparing parsed values leaves spacing and key order out of it.
    EXPECT_EQ(Json::parse(preferences->getString(kCacheKey).value_or(QString()).toStdString()),
        Json(release.envelope()));

    // A restart with the same manifest reads the cache and downloads nothing.
    restart();
    content.log.clear();
    const PublishedLearningRelease again = waitForTask(service->load());
    EXPECT_EQ(content.log, QStringList { kManifest });
    // Offline means that the manifest could not be read, not that the cache was used: this release
    // comes from the cache and still counts as online.
    EXPECT_FALSE(again.facts().isOffline());
    EXPECT_EQ(again.envelope(), first.envelope());
    EXPECT_FALSE(service->isLoading());
}

// The release runs to megabytes: it lives in a file of its own beside the
// preferences file, and one an earlier version kept inside that file moves out.
TEST_F(PublishedLearningTest, TheCacheIsKeptInAFileOfItsOwn)
{
    const LearningReleaseFixture release;
    content.publishLearning(release);
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    const auto fileText = [](const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A store backed by a file takes the place of the fixture's memory store, because the test is
    // about what ends up in which file.
    auto store = PreferencesStore::openFile(path);
    store->setBool(QStringLiteral("flag"), true);
    auto fileService = std::make_unique<PublishedLearningService>(sync, store);
    waitForTask(fileService->load());
    const QString own = store->ownFilePath(kCacheKey);
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_FALSE(fileText(path).contains("published_learning"));
    // Kept so that the older layout can be rebuilt below with a release that passes verification.
    const QString text = store->getString(kCacheKey).value_or(QString());
    ASSERT_FALSE(text.isEmpty());

    // From here the older layout is set up by hand: the separate file is deleted and the release
    // text goes back into the preferences file next to the flag.
    fileService.reset();
    QFile::remove(own);
    {
        // The inner block makes the QFile close, and so flush, before the path is opened again;
        // otherwise the store could read an incomplete file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject { { QStringLiteral("flag"), true }, { kCacheKey, text } }).toJson());
    }
    auto reopened = PreferencesStore::openFile(path);
    // The two checks below come before any load, so the text has to be moved by the time the
    // service is constructed.
    fileService = std::make_unique<PublishedLearningService>(sync, reopened);
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_FALSE(fileText(path).contains("published_learning"));
    // Moving the release out rewrites the preferences file, and the other values in it must
    // survive that.
    EXPECT_EQ(reopened->getBool(QStringLiteral("flag")), true);
    content.log.clear();
    waitForTask(fileService->load());
    EXPECT_EQ(content.log, QStringList { kManifest }); // the moved cache is used, nothing downloaded
}

TEST_F(PublishedLearningTest, OfflineCacheIsMarkedOfflineAndFailsTheDailyEdition)
{
    const LearningReleaseFixture release = dailyRelease();
    cache(release);
    // A new service has no release in memory, so what it returns while the manifest fails must
    // come from the cache.
    restart();
    manifestFails();

    const PublishedLearningRelease offline = waitForTask(service->load());
    EXPECT_TRUE(offline.facts().isOffline());
    ASSERT_TRUE(offline.editorial());
    EXPECT_TRUE(offline.editorial()->isOffline());
    EXPECT_EQ(content.log, QStringList { kManifest });
    EXPECT_TRUE(preferences->contains(kCacheKey)); // a failed manifest read never touches the cache

    const FactPractice practice = waitForTask(service->loadPractice(QStringLiteral("iron"), 1, std::nullopt));
    EXPECT_TRUE(practice.isOffline);
    EXPECT_EQ(practice.contentRelease, QStringLiteral("1.2.3"));
    // Iron links 102 and 103 in that order, and practice offline keeps both the set and the order.
    ASSERT_EQ(practice.questions.size(), 2);
    EXPECT_EQ(practice.questions[0]->id, 102);
    EXPECT_EQ(practice.questions[1]->id, 103);

    // The cached release does list this binding, but a Daily link needs a current manifest to
    // confirm it, so the offline copy is not enough.
    EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->loadDailyEdition(bindingOf(release)))), kDailyUnavailable);
}

TEST_F(PublishedLearningTest, InactiveManifestRemovesTheCacheAndLaterOfflineCallsFail)
{
    cache(LearningReleaseFixture());
    // Starting from the published manifest leaves the flag as the one difference.
    Json inactive = content.manifest;
    inactive["active"] = false;
    content.setAnswer(kManifest, inactive);

    // An inactive manifest is an answer, unlike a failed read: it says the release is no longer
    // offered, and so the cached copy goes too.
    EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->load())), kNotAvailable);
    EXPECT_FALSE(preferences->contains(kCacheKey));

    // With a cache still in place this call would succeed, as in the offline test above; the error
    // confirms the removal through the service itself.
    manifestFails();
    EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->load())), kOffline);
}

TEST_F(PublishedLearningTest, UnusableManifestsRemoveTheCacheWithTheirTexts)
{
    const LearningReleaseFixture release;
    const Json good(Json(release.manifest()));
    struct Case {
        const char *name;
        std::function<void(Json &)> change;
        QString text;
    };
    // A part that is absent or null, or a flag that is not true, means nothing is offered; a part
    // that is present but malformed makes the manifest invalid. Numbers must be written as
    // integers, so 1.0 and 2.0 are refused although they equal 1 and 2. The empty version is set
    // in both places, so that the two agree and the emptiness alone decides.
    const Case cases[] = {
        { "no learning part", [](Json &m) { m.erase("learning"); }, kNotAvailable },
        { "learning null", [](Json &m) { m["learning"] = nullptr; }, kNotAvailable },
        { "active as text", [](Json &m) { m["active"] = "true"; }, kNotAvailable },
        { "empty version", [](Json &m) { m["version"] = ""; m["learning"]["version"] = ""; }, kManifestInvalid },
        { "learning not an object", [](Json &m) { m["learning"] = "1.2.3"; }, kManifestInvalid },
        { "schema 1.0", [](Json &m) { m["learning"]["schema_version"] = 1.0; }, kManifestInvalid },
        { "schema 2", [](Json &m) { m["learning"]["schema_version"] = 2; }, kManifestInvalid },
        { "versions differ", [](Json &m) { m["learning"]["version"] = "1.2.4"; }, kManifestInvalid },
        { "checksum not a text", [](Json &m) { m["learning"]["checksum"] = 7; }, kManifestInvalid },
        { "fact count negative", [](Json &m) { m["learning"]["fact_count"] = -1; }, kManifestInvalid },
        { "fact count real", [](Json &m) { m["learning"]["fact_count"] = 2.0; }, kManifestInvalid },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The round before removed the cache and left an altered manifest, so each round publishes
        // and loads again. This also empties the log for the check at the end.
        cache(release);
        Json manifest = good;
        c.change(manifest);
        content.setAnswer(kManifest, manifest);
        EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->load())), c.text);
        EXPECT_FALSE(preferences->contains(kCacheKey));
        // The manifest is judged before the bundle is requested, so a refused one costs no
        // download.
        EXPECT_FALSE(content.log.contains(kLearning));
    }
}

TEST_F(PublishedLearningTest, FactCountMismatchRemovesTheCacheAndDownloadsAgain)
{
    const LearningReleaseFixture release;
    cache(release);
    Json manifest = content.manifest;
    // The release holds two facts, b12 and iron. Three is a well-formed count that disagrees with
    // both the cache and the download.
    manifest["learning"]["fact_count"] = 3;
    content.setAnswer(kManifest, manifest);

    // The cache goes before the download; the download itself then breaks
    // the announced count, so nothing is cached again.
    bool cacheGoneAtDownload = false;
    // The end state cannot show when the cache was removed, since it is gone after the failed load
    // either way. The hook looks at the store at the moment the bundle call arrives.
    content.onCall = [&](const QString &id) {
        if (id == kLearning)
            cacheGoneAtDownload = !preferences->contains(kCacheKey);
    };
    EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->load())),
        QStringLiteral("The learning fact collection is invalid."));
    EXPECT_TRUE(cacheGoneAtDownload);
    EXPECT_EQ(content.log, (QStringList { kManifest, kLearning }));
    EXPECT_FALSE(preferences->contains(kCacheKey));
}

TEST_F(PublishedLearningTest, NewerReleaseReplacesTheCache)
{
    cache(LearningReleaseFixture("1.2.3"));
    // The manifest now announces 1.2.4, so the cached 1.2.3 no longer matches it and has to be
    // replaced.
    content.publishLearning(LearningReleaseFixture("1.2.4"));
    const PublishedLearningRelease release = waitForTask(service->load());
    EXPECT_EQ(release.facts().releaseVersion(), QStringLiteral("1.2.4"));
    EXPECT_EQ(cachedVersion(), QStringLiteral("1.2.4"));
}

TEST_F(PublishedLearningTest, FailedDownloadsLeaveNoCache)
{
    cache(LearningReleaseFixture("1.2.3"));
    content.publishLearning(LearningReleaseFixture("1.2.4"));

    // Used for one call only, so the cache() call further down can download normally.
    content.queueReply(kLearning, RpcReply::error(13, QStringLiteral("boom")));
    EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->load())),
        QStringLiteral("The current learning release could not load."));
    // The old 1.2.3 is not kept as a fallback: once the manifest names another version, a failed
    // download leaves nothing.
    EXPECT_FALSE(preferences->contains(kCacheKey));

    // Served under the announced version, but not what the manifest's checksum covers.
    cache(LearningReleaseFixture("1.2.3"));
    content.publishLearning(LearningReleaseFixture("1.2.4"));
    LearningReleaseFixture served("1.2.4");
    served.factEntry("b12")["title"] = "Changed";
    // Replaces what is served as 1.2.4 but leaves the manifest alone, so the announced checksum
    // still belongs to the unchanged title.
    content.keepLearningRelease(served);
    EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->load())),
        QStringLiteral("The learning release failed verification."));
    EXPECT_FALSE(preferences->contains(kCacheKey));
}

TEST_F(PublishedLearningTest, DownloadThatBreaksItsOwnRulesLeavesNoCache)
{
    LearningReleaseFixture release;
    // Bundled assets may contain drafts, but a published release must not. The change is made
    // before publishing, so the checksum matches.
    release.factEntry("b12")["review_state"] = "draft";
    // The manifest announces exactly what is served, so only the release's own rules refuse it.
    content.publishLearning(release);
    EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->load())),
        QStringLiteral("An unpublished fact cannot be admitted."));
    // A matching checksum does not suffice for caching; the content rules have to pass before
    // anything is written.
    EXPECT_FALSE(preferences->contains(kCacheKey));
}

TEST_F(PublishedLearningTest, CorruptCacheIsRemovedAndTreatedAsAbsent)
{
    const LearningReleaseFixture release;
    OrderedJson tampered = release.envelope();
    // Changed after the envelope was built, so the digest inside still belongs to the old title.
    tampered["learning"]["facts"][0]["title"] = "Changed after sealing";
    OrderedJson noVersion = release.envelope();
    noVersion.erase("version");
    struct Case {
        const char *name;
        QString text;
    };
    // The texts get further step by step: the first does not parse, the second has the wrong
    // shape, the third lacks its version, and the last is complete but fails its digest.
    const Case cases[] = {
        { "not JSON", QStringLiteral("{\"version\": ") },
        { "not an object", QStringLiteral("[1]") },
        { "no version", QString::fromStdString(noVersion.dump()) },
        { "digest no longer matches", QString::fromStdString(tampered.dump()) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences->setString(kCacheKey, c.text);
        // With the manifest failing, the cache is the one possible source. The offline message
        // therefore shows that the corrupt text counted as no cache at all.
        manifestFails();
        EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->load())), kOffline);
        EXPECT_FALSE(preferences->contains(kCacheKey));
    }

    // With the manifest back the release is downloaded and cached again.
    preferences->setString(kCacheKey, QString::fromStdString(tampered.dump()));
    content.publishLearning(release);
    content.log.clear();
    EXPECT_NO_THROW(waitForTask(service->load()));
    EXPECT_EQ(content.log, (QStringList { kManifest, kLearning }));
    EXPECT_EQ(cachedVersion(), QStringLiteral("1.2.3"));
}

TEST_F(PublishedLearningTest, RefusedCacheWriteFailsTheLoadWithoutBlockingLaterWrites)
{
    content.publishLearning(LearningReleaseFixture());
    waitForTask(session->ensureGuestSession()); // the session's own writes are not under test
    preferences->setFailWrites(true);
    // A StateError, where refused content gives a JsonFormatError: the release was fine and the
    // storage was not.
    EXPECT_EQ(textOf<StateError>(failureOf(service->load())),
        QStringLiteral("The learning cache could not be updated."));
    preferences->setFailWrites(false);
    // The same service object is used again, so the refused write must not leave anything behind
    // that holds up the next one.
    EXPECT_NO_THROW(waitForTask(service->load()));
    EXPECT_EQ(cachedVersion(), QStringLiteral("1.2.3"));
}

// ---------------------------------------------------------------- concurrent loads

TEST_F(PublishedLearningTest, ConcurrentLoadsShareOneManifestRead)
{
    content.publishLearning(LearningReleaseFixture());
    Completion<PublishedLearningRelease> first;
    Completion<PublishedLearningRelease> second;
    // Neither load is awaited here, so the second call meets the first one still running and joins
    // it.
    completeFrom(service->load(), first);
    completeFrom(service->load(), second);
    EXPECT_TRUE(service->isLoading());
    // Asserted, because the lines below read both results and those exist only once both loads
    // have settled.
    ASSERT_TRUE(spinUntil([&] { return first.isDone() && second.isDone(); }, 30000));
    EXPECT_EQ(first.get().envelope(), second.get().envelope());
    EXPECT_EQ(content.calls(kManifest), 1);
    EXPECT_EQ(content.calls(kLearning), 1);

    // A settled load is not reused: the next call reads the manifest again.
    waitForTask(service->load());
    EXPECT_EQ(content.calls(kManifest), 2);
}

TEST_F(PublishedLearningTest, RefreshReplacesTheRunningLoad)
{
    content.publishLearning(LearningReleaseFixture());
    Completion<PublishedLearningRelease> first;
    completeFrom(service->load(), first);
    // The argument asks for a new load even while one is running, so this call does not join the
    // first.
    const PublishedLearningRelease refreshed = waitForTask(service->load(true));
    ASSERT_TRUE(spinUntil([&] { return first.isDone(); }, 30000));
    std::exception_ptr error;
    try {
        first.get();
    } catch (...) {
        error = std::current_exception();
    }
    // The caller of the replaced load gets an error, not the newer release, so an outdated
    // response cannot pass for the current one.
    EXPECT_EQ(textOf<StateError>(error), kReplaced);
    EXPECT_EQ(refreshed.facts().releaseVersion(), QStringLiteral("1.2.3"));
    // Two manifest reads, where joined loads make one, show that the refresh started over.
    EXPECT_EQ(content.calls(kManifest), 2);
    EXPECT_EQ(cachedVersion(), QStringLiteral("1.2.3"));
    // The replaced load also ends, and its ending must not leave the service marked as loading.
    EXPECT_FALSE(service->isLoading());
}

// ---------------------------------------------------------------- catalogues and practice

TEST_F(PublishedLearningTest, PinnedCatalogIsReducedToFactsAvailableNow)
{
    // 1.2.3 had b12 and iron; the current 1.2.4 withdraws iron.
    const LearningReleaseFixture older("1.2.3");
    LearningReleaseFixture current("1.2.4");
    // The withdrawal is a new revision 2, while 1.2.3 still holds iron at revision 1. What decides
    // is the state in the current release, not the one in the pinned release.
    current.addFact(LearningReleaseFixture::fact("iron", 2, { 102, 103 }, "withdrawn"));
    // Makes 1.2.3 available on request by version, while the manifest announces 1.2.4.
    content.keepLearningRelease(older);
    content.publishLearning(current);

    const FactCatalog pinned = waitForTask(service->loadCatalog(QStringLiteral("1.2.3")));
    EXPECT_EQ(pinned.releaseVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(pinned.currentReleaseVersion(), QStringLiteral("1.2.4"));
    // Two facts in 1.2.3 less the withdrawn iron leave one.
    ASSERT_EQ(pinned.records().size(), 1);
    EXPECT_EQ(pinned.records()[0].id, QStringLiteral("b12"));
    EXPECT_EQ(content.payloads(kLearning).last(), Json({ { "version", "1.2.3" } }));
    EXPECT_EQ(cachedVersion(), QStringLiteral("1.2.4")); // pinned releases are not cached

    // No version, or the current one, fetches nothing more.
    const int fetches = content.calls(kLearning);
    EXPECT_EQ(waitForTask(service->loadCatalog(std::nullopt)).releaseVersion(), QStringLiteral("1.2.4"));
    EXPECT_EQ(waitForTask(service->loadCatalog(QStringLiteral("1.2.4"))).releaseVersion(), QStringLiteral("1.2.4"));
    EXPECT_EQ(content.calls(kLearning), fetches);

    // No release 0.9.0 was kept or published, so the server has nothing to give for it.
    EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->loadCatalog(QStringLiteral("0.9.0")))),
        QStringLiteral("The pinned learning release is unavailable."));
}

TEST_F(PublishedLearningTest, EditorialOfAPinnedReleaseAgainstACurrentReleaseWithoutOne)
{
    const LearningReleaseFixture older("1.2.3"); // has "welcome"
    LearningReleaseFixture current("1.2.4");
    current.learning.erase("editorial");
    // A Daily binding names an editorial item, so the bindings have to go together with the
    // collection.
    current.learning["daily_bindings"] = OrderedJson::array();
    content.keepLearningRelease(older);
    content.publishLearning(current);

    const EditorialCatalog pinned = waitForTask(service->loadEditorial(QStringLiteral("1.2.3")));
    EXPECT_EQ(pinned.releaseVersion(), QStringLiteral("1.2.3"));
    // The item "welcome" exists in 1.2.3 but not in the current release, so the reduction leaves
    // an empty catalog. That is a result and not an error.
    EXPECT_TRUE(pinned.items().isEmpty());

    // Asking for the current release's own collection is different: it does not exist, and the
    // call fails.
    EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->loadEditorial(std::nullopt))),
        QStringLiteral("This release has no editorial collection."));
}

TEST_F(PublishedLearningTest, PracticeOfAWithdrawnFactFailsEvenWhenThePinnedRevisionExists)
{
    const LearningReleaseFixture older("1.2.3");
    LearningReleaseFixture current("1.2.4");
    current.addFact(LearningReleaseFixture::fact("iron", 2, { 102, 103 }, "withdrawn"));
    // Serves two cases below: in the current release it has no questions, and in 1.2.3 it does not
    // exist.
    current.addFact(LearningReleaseFixture::fact("calcium", 1, {}));
    content.keepLearningRelease(older);
    content.publishLearning(current);

    struct Case {
        const char *name;
        QString factId;
        qint64 revision;
        std::optional<QString> version;
    };
    // One text covers all five. In the first case revision 1 of iron is there in 1.2.3 with its
    // questions, and is still refused because revision 2 in the current release withdraws it.
    const Case refused[] = {
        { "newest revision withdrawn", QStringLiteral("iron"), 1, QStringLiteral("1.2.3") },
        { "no such revision", QStringLiteral("b12"), 2, std::nullopt },
        { "no questions", QStringLiteral("calcium"), 1, std::nullopt },
        { "not in the pinned release", QStringLiteral("calcium"), 1, QStringLiteral("1.2.3") },
        { "unknown fact", QStringLiteral("zinc"), 1, std::nullopt },
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->loadPractice(c.factId, c.revision, c.version))),
            kPracticeUnavailable);
    }

    // The counterpart to the refusals: b12 is still offered, so its practice can come from the
    // pinned release, and the result names 1.2.3 and not the current 1.2.4.
    const FactPractice practice = waitForTask(service->loadPractice(QStringLiteral("b12"), 1, QStringLiteral("1.2.3")));
    EXPECT_EQ(practice.contentRelease, QStringLiteral("1.2.3"));
    EXPECT_FALSE(practice.isOffline);
    EXPECT_EQ(practice.fact.id, QStringLiteral("b12"));
    ASSERT_EQ(practice.questions.size(), 1);
    EXPECT_EQ(practice.questions[0]->id, 101);
}

// ---------------------------------------------------------------- the Daily edition

TEST_F(PublishedLearningTest, DailyEditionFromTheCurrentAndFromAnOlderRelease)
{
    const LearningReleaseFixture older = dailyRelease("1.2.3");
    cache(older);

    // Bound to the current release itself: nothing pinned is fetched.
    const DailyLearningEdition same = waitForTask(service->loadDailyEdition(bindingOf(older)));
    EXPECT_EQ(content.log, QStringList { kManifest }); // the manifest is always read again
    EXPECT_EQ(same.fact.revision, 1);
    // The bound revision is also the newest one in the current release, so there is nothing newer
    // to point to.
    EXPECT_FALSE(same.newerFact);

    // The current release has moved on and revised the fact.
    LearningReleaseFixture current("1.2.4");
    current.addFact(LearningReleaseFixture::fact("b12", 2, { 101 }));
    // Built from revision 2 but with the same item id, so the item named by the older binding
    // still exists in the current release.
    current.addEditorialItem(LearningReleaseFixture::feature(current.factEntry("b12", 2), "b12_feature"));
    content.publishLearning(current);
    // Loads 1.2.4 and clears the log, so the bundle call expected below can only be the one for
    // 1.2.3.
    cache(current);

    // The binding names revision 1 in 1.2.3, so the fact, the announcement and the practice come
    // from there. The current release adds the newer fact, since its revision 2 is above the bound
    // 1.
    const DailyLearningEdition edition = waitForTask(service->loadDailyEdition(bindingOf(older)));
    EXPECT_EQ(content.log, (QStringList { kManifest, kLearning }));
    EXPECT_EQ(content.payloads(kLearning).last(), Json({ { "version", "1.2.3" } }));
    EXPECT_EQ(edition.binding.releaseVersion, QStringLiteral("1.2.3"));
    EXPECT_EQ(edition.fact.revision, 1);
    ASSERT_TRUE(edition.newerFact);
    EXPECT_EQ(edition.newerFact->revision, 2);
    EXPECT_EQ(edition.announcement.id, QStringLiteral("b12_feature"));
    EXPECT_EQ(edition.practice.contentRelease, QStringLiteral("1.2.3"));
    EXPECT_FALSE(edition.practice.isOffline);
    EXPECT_EQ(edition.practice.fact, edition.fact);
    ASSERT_EQ(edition.practice.questions.size(), 1);
    EXPECT_EQ(edition.practice.questions[0]->id, 101);
}

TEST_F(PublishedLearningTest, DailyBindingMustBeListedExactlyOnce)
{
    LearningReleaseFixture twice = dailyRelease();
    // dailyRelease() has already listed this link once, so the list now holds it twice.
    twice.learning["daily_bindings"].push_back(twice.bindingEntry(101, "b12", 1, "b12_feature", 1));
    LearningReleaseFixture realRevision = dailyRelease();
    // The value 1.0 equals 1 as a number, so the comparison has to look at how the revision is
    // written.
    realRevision.learning["daily_bindings"][1]["fact"]["revision"] = 1.0;
    LearningReleaseFixture extraKey = dailyRelease();
    // An entry with an additional member is not the same link, even if the members it shares all
    // agree.
    extraKey.learning["daily_bindings"][1]["question"]["note"] = "x";
    LearningReleaseFixture notAList = dailyRelease();
    notAList.learning["daily_bindings"] = OrderedJson::object();

    const std::vector<std::pair<const char *, const LearningReleaseFixture *>> cases = {
        { "listed twice", &twice },
        { "revision written 1.0", &realRevision },
        { "extra key", &extraKey },
        { "not a list", &notAList },
    };
    for (const auto &[name, release] : cases) {
        SCOPED_TRACE(name);
        // All four releases carry version 1.2.3 with different content, so a copy cached in one
        // round has to be told apart from the next by its checksum.
        content.publishLearning(*release);
        // The binding comes from an unaltered release, so the published list is what stands in the
        // way.
        EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->loadDailyEdition(bindingOf(dailyRelease())))),
            kNotAdmitted);
    }
}

TEST_F(PublishedLearningTest, DailyLinkVerification)
{
    const LearningReleaseFixture release = dailyRelease();
    content.publishLearning(release);
    struct Case {
        const char *name;
        std::function<void(DailyLearningBinding &)> change;
        QString text;
    };
    // The first case leaves the link listed and alters the checksum alone. In the other two the
    // altered link is not listed either, yet the text is that of an unavailable fact, so presence
    // in the current release is checked before the listing.
    const Case cases[] = {
        { "release checksum", [](DailyLearningBinding &b) { b.releaseChecksum = QString(64, u'0'); },
            kVerificationFailed },
        { "fact not in the current release", [](DailyLearningBinding &b) { b.factId = QStringLiteral("zinc"); },
            kDailyUnavailable },
        { "item not in the current release", [](DailyLearningBinding &b) { b.itemId = QStringLiteral("gone"); },
            kDailyUnavailable },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each round, because the change is applied to the binding itself.
        DailyLearningBinding binding = bindingOf(release);
        c.change(binding);
        EXPECT_EQ(textOf<JsonFormatError>(failureOf(service->loadDailyEdition(binding))), c.text);
    }

    // An announcement that is not the bound fact's feature, though admitted in its release.
    const LearningReleaseFixture announcement; // binds "welcome" as it stands
    content.publishLearning(announcement);
    EXPECT_EQ(textOf<JsonFormatError>(
                  failureOf(service->loadDailyEdition(bindingOf(announcement, 101, "b12", 1, "welcome")))),
        kVerificationFailed);
}

TEST_F(PublishedLearningTest, TwoDailyEditionsOneShortlyAfterTheOther)
{
    const LearningReleaseFixture release = dailyRelease();
    content.publishLearning(release);
    Completion<DailyLearningEdition> first;
    completeFrom(service->loadDailyEdition(bindingOf(release)), first);
    // A Daily edition always reads the manifest again, so this call replaces the running one
    // instead of joining it, even for an equal binding.
    const DailyLearningEdition second = waitForTask(service->loadDailyEdition(bindingOf(release)));
    ASSERT_TRUE(spinUntil([&] { return first.isDone(); }, 30000));
    std::exception_ptr error;
    try {
        first.get();
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(textOf<StateError>(error), kReplaced);
    EXPECT_EQ(second.fact.id, QStringLiteral("b12"));
}

// ---------------------------------------------------------------- fact links

TEST_F(PublishedLearningTest, FactForQuestionLinksOnlyAQuestionIdenticalToItsSnapshot)
{
    LearningReleaseFixture fixture;
    // Iron already links 103, so that question now has two claimants, while 102 still belongs to
    // iron alone.
    fixture.addFact(LearningReleaseFixture::fact("calcium", 1, { 103 }));
    content.publishLearning(fixture);
    const PublishedLearningRelease release = waitForTask(service->load());

    struct Case {
        const char *name;
        QuestionPtr question;
        std::optional<QString> fact;
    };
    // A question matches when its content equals the snapshot apart from introduced_on, so other
    // wording or an additional member breaks the link. A question without a snapshot, or with two
    // claimants, gets no fact and no error.
    const Case cases[] = {
        { "identical", makeQuestion(101), QStringLiteral("b12") },
        { "identical apart from introduced_on", makeQuestion(101, { { "introduced_on", "2026-01-01" } }),
            QStringLiteral("b12") },
        { "explanation differs", makeQuestion(101, { { "explanation", "Because, really." } }), std::nullopt },
        { "extra member", makeQuestion(101, { { "image", "x.png" } }), std::nullopt },
        { "no snapshot", makeQuestion(999), std::nullopt },
        { "claimed by two facts", makeQuestion(103), std::nullopt },
        { "linked to one fact", makeQuestion(102), QStringLiteral("iron") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FactRecord> fact = release.factForQuestion(*c.question);
        // Compares ids, with an empty value for no link, so one check covers both outcomes.
        EXPECT_EQ(fact ? std::optional<QString>(fact->id) : std::nullopt, c.fact);
    }
}
