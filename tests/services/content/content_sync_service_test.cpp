/*
 * Runs a ContentSyncService against a fake game server and checks what it downloads, stores and
 * hands on. The fixture gives the service a scripted set of RPC answers, an in-memory preferences
 * store, a temporary cache folder and a clock the tests set by hand. A test scripts the answers,
 * awaits one of the service's tasks, then looks at the cache file, the preference keys, the log of
 * RPC calls and the debug lines. The cached bundle and its preference keys describe one release
 * together, so tests of a refused download or a damaged file check them side by side. The later
 * tests cover the daily challenge, its practice fallback, feedback, data deletion and the learning
 * releases.
 */
#include "services/content/content_sync_service.h"

#include "support/log_capture.h"
#include "utils/canonical_json.h"
#include "services/backend/device_id_service.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/backend/nakama_service.h"
#include "services/content/question_service.h"
#include "services/storage/asset_store.h"
#include "utils/clock.h"
#include "services/storage/preferences_store.h"
#include "utils/random_source.h"

#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/loopback_session.h"
#include "support/learning_release_fixture.h"
#include "message_channel.h"
#include "support/memory_secure_storage.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;

namespace {

// These RPC names are the keys by which tests script an answer, count calls and read back the
// payloads sent. A name that differs from the one the service calls would leave the scripted
// answer unused.
const QString kManifest = QStringLiteral("tamsel_content_manifest");
const QString kBundle = QStringLiteral("tamsel_content_bundle");
const QString kDaily = QStringLiteral("tamsel_daily_challenge");
const QString kAnswer = QStringLiteral("tamsel_challenge_answer");
const QString kStats = QStringLiteral("tamsel_challenge_stats");
const QString kFeedback = QStringLiteral("tamsel_question_feedback");
const QString kDelete = QStringLiteral("tamsel_privacy_delete");
const QString kLearning = QStringLiteral("tamsel_learning_bundle");

// The tests read and write these preference keys directly, so the spellings are part of what is
// checked. Changing a key in the service without changing it here makes the lookups below miss.
const QString kVersionKey = QStringLiteral("cached_release_version");
const QString kChecksumKey = QStringLiteral("cached_release_checksum");
const QString kPublishedKey = QStringLiteral("cached_release_published_at");
const QString kLegacyKey = QStringLiteral("cached_release_bundle_v1");
const QString kPracticeKey = QStringLiteral("daily_practice_v1");

// Debug lines printed while it lives.
class DebugLines {
public:
    // Qt has one message handler for the whole process, so the previous one is kept and put back
    // by the destructor. The default value of m_previous is applied before this body runs and so
    // doesn't overwrite the assignment.
    DebugLines() { m_previous = qInstallMessageHandler(&DebugLines::record); }
    DebugLogging m_debug;
    ~DebugLines()
    {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    // A Qt message handler is a plain function without an object pointer, so the list it appends
    // to has to be static. Two objects alive at once would share the list, and the first to go
    // would empty it for both.
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    // Matching the start of a line lets a test name the fixed part of a message and leave out the
    // values after it, such as the two digests of a checksum mismatch.
    bool has(const QString &prefix) const
    {
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                return true;
        }
        return false;
    }

private:
    // The message type is ignored, so warnings are recorded along with debug lines. Nothing is
    // passed on to the previous handler, which is why failing checks print the recorded lines
    // themselves.
    static void record(QtMsgType, const QMessageLogContext &, const QString &message) { lines().append(message); }
    QtMessageHandler m_previous = nullptr;
};

// Without a date the items carry no introduced_on field from here, which keeps them out of the
// count of recent content. For example, bundleOf({ 20, 21 }) gives a list of two questions, in the
// order of the ids.
Json bundleOf(std::initializer_list<qint64> ids, const std::string &introducedOn = {})
{
    Json list = Json::array();
    for (qint64 id : ids) {
        OrderedJson extra = OrderedJson::object();
        if (!introducedOn.empty())
            extra["introduced_on"] = introducedOn;
        list.push_back(Json(questionJson(id, extra)));
    }
    return list;
}

// A file that can't be opened gives empty bytes, the same result as an empty file. Tests that need
// to know whether the file is there ask QFile::exists instead.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The digest is taken over the bytes as they lie on disk, with an explicit length, so even one
// added space changes it. Tests compare it with the stored checksum to show that file and key
// belong together.
QString digestOf(const QByteArray &bytes)
{
    return contentDigest(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// Each test gets a new fixture object, so the server, preferences and cache folder start afresh.
// Tests that need other limits build a second service from syncOptions() on the same session; it
// then shares the cache file and keys with the member sync.
class ContentSyncTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const NakamaServiceOptions o
            = loopbackSessionOptions(server, preferences, channels, clock);
        session = std::make_shared<NakamaService>(deviceIds, o);
        sync = std::make_unique<ContentSyncService>(session, syncOptions());
    }

    // Returned by value so that a test can change a limit or a folder before it builds its own
    // service, without touching the one made in SetUp.
    ContentSyncOptions syncOptions()
    {
        ContentSyncOptions o;
        o.preferences = preferences;
        o.clock = clock;
        // The temporary folder itself exists, but its data subfolder does not until a sync needs
        // it. The permission check in the first test therefore looks at a folder that the service
        // had to create.
        o.cacheFolder = folder.path() + QStringLiteral("/data");
        // This short deadline keeps the test with a held feedback answer quick: it has to wait the
        // full 200 ms before the service gives up.
        o.feedbackTimeout = std::chrono::milliseconds(200);
        o.erasure = erasure;
        return o;
    }

    // A valid cache of `version` as a finished sync leaves it.
    void cacheRelease(const QString &version, const Json &bundle, const std::optional<QString> &publishedAt = {})
    {
        // The release goes through a real sync, so the file, version and checksum are the
        // service's own work. It also stays published afterwards, which is why a later sync in the
        // same test can download it again.
        content.publishQuestions(version, bundle, publishedAt);
        ASSERT_TRUE(waitForTask(sync->syncIfNewer()));
        // Clearing the log leaves just the calls made after the setup, so a test can compare the
        // whole log with the calls it expects.
        content.log.clear();
    }

    // The day is taken in UTC, as the daily challenge does, and not in the clock's local zone. It
    // follows the fake clock at the moment of the call.
    QString today() const { return clock->nowUtc().toUTC().date().toString(Qt::ISODate); }

    // Builds a daily answer that is available and dated today, so a test case can spoil one field
    // and know that this field caused the refusal. Set the clock first, since the date is read
    // from it here.
    Json dailyAnswer(qint64 id, const std::optional<Json> &question = std::nullopt) const
    {
        Json answer = { { "available", true }, { "challenge_date", today().toStdString() }, { "question_id", id } };
        if (question)
            answer["question"] = *question;
        return answer;
    }

    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    // Members are built in the order written and destroyed in reverse. The clock must precede the
    // server, and the server must precede the RPC fake that holds on to it. The service and its
    // session, declared last, go away while the server still exists.
    FakeGameServer server { clock };
    FakeContentRpcs content { server };
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage { channels };
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<DeviceIdService> deviceIds
        = std::make_shared<DeviceIdService>(preferences, std::make_shared<SeededRandom>(99));
    QTemporaryDir folder;
    std::shared_ptr<FoodReviewGameplayErasure> erasure = std::make_shared<FoodReviewGameplayErasure>();
    std::shared_ptr<NakamaService> session;
    // Made in SetUp because it needs the session, which itself needs options built from the server
    // and the clock. It is the last member and is therefore destroyed first.
    std::unique_ptr<ContentSyncService> sync;
};

} // namespace

// ---------------------------------------------------------------- question bundle

TEST_F(ContentSyncTest, NewerManifestStoresTheBundleAndRefreshesTheQuestionBank)
{
    // The bank starts with one built-in question and a catalog without additions, so any further
    // question it returns must have come from the cached bundle.
    auto assets = AssetStore::inMemory({});
    assets->put(QStringLiteral("assets/questions.json"), jsonBytes(OrderedJson::array({ questionJson(1) })));
    assets->put(
        QStringLiteral("content/catalog.json"), jsonBytes({ { "additions", OrderedJson::array() } }));
    QuestionService bank(assets, preferences, clock, std::make_shared<SeededRandom>(5));
    bank.cachedBundleReader = sync->cachedBundleReader();
    // Loading once before the sync makes the bank hold a list of one question. If the sync didn't
    // make it drop that list, the later load would still return 1.
    ASSERT_EQ(waitForTask(bank.loadQuestions()).size(), 1);

    const Json bundle = bundleOf({ 20, 21 });
    content.publishQuestions(QStringLiteral("2"), bundle, QStringLiteral("2026-01-14T08:00:00Z"));
    DebugLines debug;
    EXPECT_TRUE(waitForTask(syncQuestionBundle(sync.get(), &bank)));

    EXPECT_EQ(content.payloads(kBundle), QList<Json> { Json({ { "version", "2" } }) });
    const QByteArray file = fileBytes(sync->cacheFilePath());
    EXPECT_EQ(Json::parse(file.toStdString()), bundle);
    // Only the person's account reads the app's folder and its cache.
    EXPECT_EQ(QFileInfo(sync->cacheFilePath()).permissions() & 0xF077, QFile::ReadOwner | QFile::WriteOwner);
    // In Qt's permission bits the owner is 0x7000, the current user 0x0700, the group 0x0070 and
    // others 0x0007. The mask 0xF077 leaves out the current user's bits, which repeat the owner's
    // on Unix, and keeps group and others, which must be zero. The folder also needs the execute
    // bit so that its owner can enter it.
    EXPECT_EQ(QFileInfo(QFileInfo(sync->cacheFilePath()).absolutePath()).permissions() & 0xF077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(preferences->getString(kVersionKey), QStringLiteral("2"));
    EXPECT_EQ(preferences->getString(kChecksumKey), digestOf(file));
    EXPECT_EQ(preferences->getString(kPublishedKey), QStringLiteral("2026-01-14T08:00:00Z"));
    EXPECT_TRUE(debug.has(QStringLiteral("Cached bundle 2")));
    // One built-in question and the two downloaded ones, 20 and 21, make 3.
    EXPECT_EQ(waitForTask(bank.loadQuestions()).size(), 3); // the cache was dropped and the bundle read

    // The same version again downloads nothing.
    content.log.clear();
    // False means that nothing new was stored. The log must hold the manifest call alone: the
    // version is compared before the bundle is asked for.
    EXPECT_FALSE(waitForTask(syncQuestionBundle(sync.get(), &bank)));
    EXPECT_EQ(content.log, QStringList { kManifest });
    EXPECT_TRUE(debug.has(QStringLiteral("Content sync: already on version 2")));
}

// Text with an unpaired surrogate has to survive the whole path from the answer through the digest
// and the cache file to the bank. If one step replaced the character, either the checksum would no
// longer match or the text read back would differ.
TEST_F(ContentSyncTest, BundleHoldingLoneSurrogatesSyncsAndReadsBack)
{
    // A JavaScript server can publish a text holding a lone surrogate; its
    // digest covers the "\ud800" escape and the record keeps the character.
    auto question = questionJson(20);
    // The raw string holds the six characters of the escape, and parsing turns them into the lone
    // surrogate. The options cover the other half of the range, a low surrogate that makes up a
    // whole text.
    question["question"] = json_util::tryParseOrdered(std::string_view(R"("Tofu\ud800?")"))->get<std::string>();
    question["options"] = json_util::tryParseOrdered(std::string_view(R"(["\udc00","b"])")).value();
    const Json bundle = Json::array({ Json(question) });
    // Checks the starting point of the test: the canonical text, over which the digest is taken,
    // writes the surrogate as its escape. Without this the rest could pass on a bundle that
    // doesn't hold the difficult case.
    ASSERT_NE(canonicalJson(bundle).find(R"(Tofu\ud800?)"), std::string::npos);
    content.publishQuestions(QStringLiteral("2"), bundle);

    auto assets = AssetStore::inMemory({});
    assets->put(QStringLiteral("assets/questions.json"), jsonBytes(OrderedJson::array({ questionJson(1) })));
    assets->put(
        QStringLiteral("content/catalog.json"), jsonBytes({ { "additions", OrderedJson::array() } }));
    QuestionService bank(assets, preferences, clock, std::make_shared<SeededRandom>(5));
    bank.cachedBundleReader = sync->cachedBundleReader();
    EXPECT_TRUE(waitForTask(syncQuestionBundle(sync.get(), &bank)));
    EXPECT_EQ(preferences->getString(kVersionKey), QStringLiteral("2"));

    const auto questions = waitForTask(bank.loadQuestions());
    QuestionPtr synced;
    // The list also holds the built-in question, so the synced one is found by its id and not by a
    // position.
    for (const QuestionPtr &q : questions) {
        if (q->id == 20)
            synced = q;
    }
    ASSERT_TRUE(synced);
    EXPECT_EQ(synced->question, QStringLiteral("Tofu") + QChar(0xD800) + QStringLiteral("?"));
    EXPECT_EQ(synced->options.first(), QString(QChar(0xDC00)));
}

// Release 1 is cached, then a series of bad answers is offered as its successor. After each one
// the file and its three keys must still be those of release 1, since a mix of old and new would
// fail the digest check at the next read.
TEST_F(ContentSyncTest, UnusableManifestOrBundleLeavesThePreviousCache)
{
    const Json previous = bundleOf({ 1 });
    cacheRelease(QStringLiteral("1"), previous, QStringLiteral("2026-01-10T00:00:00Z"));
    const QByteArray cachedFile = fileBytes(sync->cacheFilePath());

    const Json next = bundleOf({ 2 });
    // The digest a manifest carries is that of the bundle's canonical JSON. With the right digest
    // in place, the cases about other fields can't be refused for a checksum mismatch.
    const std::string goodChecksum = contentDigest(canonicalJson(next)).toStdString();
    // bundleAsked separates a refusal made from the manifest alone from one made after the
    // download. A null debugLine means that the case checks no log text; it doesn't claim that the
    // log is empty.
    struct Case {
        const char *name;
        Json manifest;
        std::optional<Json> bundleAnswer; // none: the bundle RPC fails
        bool bundleAsked;
        const char *debugLine;
    };
    // Types are strict: "true" as text is not active and the number 2 is not a version. The digest
    // comparison heeds letter case, so the right digest in capitals is a mismatch. The bundle that
    // is an object carries the checksum of another value and must be refused without touching the
    // cache.
    const Case cases[] = {
        { "inactive", { { "active", false }, { "version", "2" }, { "checksum", goodChecksum } }, {}, false, nullptr },
        { "active as text", { { "active", "true" }, { "version", "2" }, { "checksum", goodChecksum } }, {}, false,
            nullptr },
        { "no version", { { "active", true }, { "checksum", goodChecksum } }, {}, false, nullptr },
        { "numeric version", { { "active", true }, { "version", 2 }, { "checksum", goodChecksum } }, {}, false,
            "Content sync failed: " },
        { "upper-case checksum",
            { { "active", true }, { "version", "2" },
                { "checksum", QString::fromStdString(goodChecksum).toUpper().toStdString() } },
            Json({ { "bundle", next } }), true, "Bundle checksum mismatch: expected " },
        { "checksum of another bundle",
            { { "active", true }, { "version", "2" },
                { "checksum", contentDigest(canonicalJson(previous)).toStdString() } },
            Json({ { "bundle", next } }), true, "Bundle checksum mismatch: expected " },
        { "bundle not a list", { { "active", true }, { "version", "2" }, { "checksum", goodChecksum } },
            Json({ { "bundle", { { "id", 2 } } } }), true, "Content sync: 1 -> 2" },
        { "bundle RPC fails", { { "active", true }, { "version", "2" }, { "checksum", goodChecksum } }, std::nullopt,
            true, "Nakama social RPC failed: tamsel_content_bundle" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        content.log.clear();
        content.setAnswer(kManifest, c.manifest);
        if (c.bundleAnswer)
            content.setAnswer(kBundle, *c.bundleAnswer);
        else
            content.setReply(kBundle, RpcReply::error(13, QStringLiteral("boom")));
        // Created inside the loop so that the destructor empties the list after each case. A line
        // from an earlier case could otherwise satisfy the check of a later one.
        DebugLines debug;
        EXPECT_FALSE(waitForTask(sync->syncIfNewer()));
        EXPECT_EQ(content.log.contains(kBundle), c.bundleAsked);
        if (c.debugLine) {
            EXPECT_TRUE(debug.has(QString::fromLatin1(c.debugLine))) << DebugLines::lines().join(u'\n').toStdString();
        }
        EXPECT_EQ(fileBytes(sync->cacheFilePath()), cachedFile);
        EXPECT_EQ(preferences->getString(kVersionKey), QStringLiteral("1"));
        EXPECT_EQ(preferences->getString(kChecksumKey), digestOf(cachedFile));
        EXPECT_EQ(preferences->getString(kPublishedKey), QStringLiteral("2026-01-10T00:00:00Z"));
    }
}

// Both limits are inclusive: two questions pass a limit of 2 and a text of exactly maxBytes
// passes. The last case stores release 2, which the others require to be absent, so it has to stay
// last.
TEST_F(ContentSyncTest, BundleAboveItsBoundsIsRefusedAndTheCacheKept)
{
    cacheRelease(QStringLiteral("1"), bundleOf({ 1 }), QStringLiteral("2026-01-10T00:00:00Z"));
    const QByteArray cachedFile = fileBytes(sync->cacheFilePath());
    const Json two = bundleOf({ 2, 3 });
    // The byte limits are derived from the length of the serialized two-question bundle, so they
    // sit exactly at the edge and one byte below it even if the question fixture grows.
    const qint64 textOfTwo = qint64(two.dump().size());
    struct Case {
        const char *name;
        Json bundle;
        qsizetype maxQuestions;
        qint64 maxBytes;
        const char *debugLine;
    };
    // The last case is stored: the others must leave version 1 in place.
    const Case cases[] = {
        { "one question too many", bundleOf({ 2, 3, 4 }), 2, 1 << 20,
            "Content sync failed: the bundle holds 3 questions, more than 2" },
        { "text one byte too long", two, 2, textOfTwo - 1, "Content sync failed: the bundle's text is larger than" },
        { "answer above twice the byte bound", bundleOf({ 2, 3, 4, 5, 6, 7, 8, 9 }), 20, 100,
            "Content sync failed: the answer of tamsel_content_bundle is larger than 200 bytes" },
        { "at both bounds", two, 2, textOfTwo, "Cached bundle 2" },
    };
    // Each refusal is set up to have one cause. Three questions meet a limit of 2 with 1048576
    // bytes to spare; two questions are allowed but their text is one byte too long; eight
    // questions are under the limit of 20, yet the answer exceeds 2 * 100 = 200 bytes and is
    // refused as a whole.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ContentSyncOptions options = syncOptions();
        options.bundleBounds.maxQuestions = c.maxQuestions;
        options.bundleBounds.maxBytes = c.maxBytes;
        ContentSyncService bounded(session, options);
        content.publishQuestions(QStringLiteral("2"), c.bundle);
        DebugLines debug;
        const bool stored = waitForTask(bounded.syncIfNewer());
        EXPECT_TRUE(debug.has(QString::fromLatin1(c.debugLine))) << DebugLines::lines().join(u'\n').toStdString();
        // Both sides are C strings, and comparing them directly would compare addresses; the
        // string_view makes it a comparison of the text.
        if (std::string_view(c.name) == "at both bounds") {
            EXPECT_TRUE(stored);
            EXPECT_EQ(preferences->getString(kVersionKey), QStringLiteral("2"));
            continue;
        }
        EXPECT_FALSE(stored);
        EXPECT_EQ(fileBytes(sync->cacheFilePath()), cachedFile);
        EXPECT_EQ(preferences->getString(kVersionKey), QStringLiteral("1"));
        EXPECT_EQ(preferences->getString(kChecksumKey), digestOf(cachedFile));
        // The read goes through the fixture's own service, without the narrow limits of this case,
        // to show that the old cache is still usable after the refusal.
        EXPECT_EQ(waitForTask(sync->readCachedBundle()), std::optional<QByteArray>(cachedFile));
    }
}

// The byte limit holds for reading as well as for downloading. A file one byte above it gives no
// bundle, but unlike a damaged file it is left in place together with its version key.
TEST_F(ContentSyncTest, CacheFileAboveTheByteBoundIsNotReadButKept)
{
    cacheRelease(QStringLiteral("1"), bundleOf({ 1, 2 }));
    const QByteArray cachedFile = fileBytes(sync->cacheFilePath());
    for (const qint64 bound : { qint64(cachedFile.size()), qint64(cachedFile.size()) - 1 }) {
        SCOPED_TRACE(bound);
        ContentSyncOptions options = syncOptions();
        options.bundleBounds.maxBytes = bound;
        ContentSyncService bounded(session, options);
        DebugLines debug;
        const auto text = waitForTask(bounded.readCachedBundle());
        if (bound == cachedFile.size()) {
            EXPECT_EQ(text, std::optional<QByteArray>(cachedFile));
        } else {
            EXPECT_EQ(text, std::nullopt);
            EXPECT_TRUE(debug.has(QStringLiteral("Read cached bundle failed: the cache file is larger than")));
        }
        EXPECT_EQ(fileBytes(sync->cacheFilePath()), cachedFile);
        EXPECT_EQ(preferences->getString(kVersionKey), QStringLiteral("1"));
    }
}

// A cache file within the byte bound whose digest matches but that holds more
// questions than the bound is refused before the bank or the week's count
// sees any of it; the file stays for the next sync to replace.
TEST_F(ContentSyncTest, CacheFileAboveTheQuestionBoundNeverReachesTheBank)
{
    // The questions were introduced and published one day before the clock's date, so both
    // conditions for recent content hold. Any missing count below is then due to the question
    // limit and not to the dates.
    cacheRelease(QStringLiteral("1"), bundleOf({ 20, 21, 22 }, "2026-01-14"), QStringLiteral("2026-01-14T08:00:00Z"));
    const QByteArray cachedFile = fileBytes(sync->cacheFilePath());
    auto assets = AssetStore::inMemory({});
    assets->put(QStringLiteral("assets/questions.json"), jsonBytes(OrderedJson::array({ questionJson(1) })));
    assets->put(QStringLiteral("content/catalog.json"), jsonBytes({ { "additions", OrderedJson::array() } }));
    for (const qsizetype bound : { qsizetype(3), qsizetype(2) }) {
        SCOPED_TRACE(bound);
        ContentSyncOptions options = syncOptions();
        options.bundleBounds.maxQuestions = bound;
        ContentSyncService bounded(session, options);
        // A new bank for each limit, because a bank keeps the list it has loaded and would answer
        // the second round from the first. With limit 3 it returns 1 + 3 = 4 questions, with limit
        // 2 just the built-in one.
        QuestionService bank(assets, preferences, clock, std::make_shared<SeededRandom>(5));
        bank.cachedBundleReader = bounded.cachedBundleReader();
        DebugLines debug;
        const QList<QuestionPtr> questions = waitForTask(bank.loadQuestions());
        const std::optional<RecentContentInfo> recent = waitForTask(bounded.recentContentInfo());
        if (bound == 3) {
            EXPECT_EQ(questions.size(), 4);
            ASSERT_TRUE(recent);
            EXPECT_EQ(recent->count, 3);
        } else {
            EXPECT_EQ(questions.size(), 1);
            EXPECT_EQ(recent, std::nullopt);
            EXPECT_TRUE(debug.has(
                QStringLiteral("Read cached bundle failed: the cache file holds 3 questions, more than 2")))
                << DebugLines::lines().join(u'\n').toStdString();
        }
        EXPECT_EQ(fileBytes(sync->cacheFilePath()), cachedFile);
        EXPECT_EQ(preferences->getString(kChecksumKey), digestOf(cachedFile));
    }
}

// The cached release an older version kept beside the preferences is only
// ever removed; above the escaped size of the byte bound it is not even read
// first, and discarding a damaged cache deletes it all the same.
TEST_F(ContentSyncTest, OlderCachedReleaseAboveTheBoundIsDeletedUnread)
{
    for (const qint64 size : { qint64(200), qint64(201) }) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        // A store backed by a file is needed here, unlike the fixture's in-memory one, because the
        // limit is applied to the size of a file on disk.
        auto stored = PreferencesStore::openFile(dir.filePath(QStringLiteral("preferences.json")));
        ContentSyncOptions options = syncOptions();
        options.preferences = stored;
        options.cacheFolder = dir.filePath(QStringLiteral("data"));
        options.bundleBounds.maxBytes = 100; // its escaped form: 200
        ContentSyncService bounded(session, options);
        const QString older = stored->ownFilePath(kLegacyKey);
        // This opening is 29 bytes long and the closing quote and brace take 2. For a file of 200
        // bytes the filler is therefore 200 - 29 - 2 = 169 brackets, and for 201 it is 170.
        const QByteArray head = "{\"cached_release_bundle_v1\":\"";
        {
            QFile file(older);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(head + QByteArray(size - head.size() - 2, '[') + "\"}");
        }
        ASSERT_EQ(QFileInfo(older).size(), size);
        // A cache whose digest no longer matches is discarded with the older release.
        ASSERT_TRUE(QDir().mkpath(options.cacheFolder));
        {
            QFile file(bounded.cacheFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[]");
        }
        // The key must be present for the cache to be discarded: a cache without a checksum key is
        // not read but stays where it is, as a later test shows.
        stored->setString(kChecksumKey, QString(64, QLatin1Char('0')));

        LogCapture log(LogCapture::withDebug);
        EXPECT_EQ(waitForTask(bounded.readCachedBundle()), std::nullopt);
        EXPECT_FALSE(log.linesWith(QStringLiteral("Cached bundle checksum mismatch, discarding")).isEmpty());
        const QStringList unread = log.linesWith(QStringLiteral("is larger than 200 bytes and was not read"));
        // The limit of 100 doubles to 200 for the escaped text. The file of 200 bytes is within it
        // and logs no such line; the one of 201 bytes logs one. Both files are gone afterwards.
        EXPECT_EQ(unread.size(), size > 200 ? 1 : 0) << log.lines.join(u'\n').toStdString();
        EXPECT_FALSE(QFile::exists(older));
        EXPECT_FALSE(QFile::exists(bounded.cacheFilePath()));
        EXPECT_FALSE(stored->contains(kChecksumKey));
    }
}

TEST_F(ContentSyncTest, TamperedCacheFileIsIgnoredRemovedAndDownloadedAgain)
{
    const Json bundle = bundleOf({ 1, 2 });
    cacheRelease(QStringLiteral("1"), bundle, QStringLiteral("2026-01-10T00:00:00Z"));
    // Planted so that the loop below can show its removal. The sync in cacheRelease left no such
    // key that the test could rely on.
    preferences->setString(kLegacyKey, QStringLiteral("[]"));
    // Shows that the cache is readable before it is changed, so the empty result further down
    // comes from the change alone.
    ASSERT_TRUE(waitForTask(sync->readCachedBundle()));
    {
        QFile file(sync->cacheFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The replacement is a valid bundle with question 3 in the place of question 2. Parsing
        // can't tell that it is wrong; the digest can.
        file.write(QByteArray::fromStdString(bundleOf({ 1, 3 }).dump()));
    }

    DebugLines debug;
    EXPECT_EQ(waitForTask(sync->readCachedBundle()), std::nullopt);
    EXPECT_TRUE(debug.has(QStringLiteral("Cached bundle checksum mismatch, discarding")));
    EXPECT_FALSE(QFile::exists(sync->cacheFilePath()));
    for (const QString &gone : { kLegacyKey, kVersionKey, kChecksumKey })
        EXPECT_FALSE(preferences->contains(gone)) << gone.toStdString();
    // The publication time outlives the discarded cache, while the version and checksum go. The
    // version has to go, because the next sync would otherwise find itself already on version 1
    // and download nothing.
    EXPECT_EQ(preferences->getString(kPublishedKey), QStringLiteral("2026-01-10T00:00:00Z"));

    // The same version is fetched again now that the cache is gone.
    EXPECT_TRUE(waitForTask(sync->syncIfNewer()));
    EXPECT_EQ(Json::parse(fileBytes(sync->cacheFilePath()).toStdString()), bundle);
}

// Nobody reads the cache between the change and the sync here, so the sync itself must compare the
// file with its checksum. Trusting the version key alone would end it after the manifest call.
TEST_F(ContentSyncTest, TamperingSeenAtSyncTimeDownloadsTheSameVersion)
{
    cacheRelease(QStringLiteral("1"), bundleOf({ 1 }));
    QFile file(sync->cacheFilePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A trailing space leaves the JSON's value unchanged but not its bytes, and the digest covers
    // the bytes. The file is closed before the sync so that the space has reached the disk.
    file.write(" ");
    file.close();

    EXPECT_TRUE(waitForTask(sync->syncIfNewer()));
    EXPECT_EQ(content.log, (QStringList { kManifest, kBundle }));
    EXPECT_TRUE(waitForTask(sync->readCachedBundle()));
}

// A missing checksum is treated differently from a wrong one. The text can't be verified and so
// isn't handed out, but nothing proves it damaged and the file is kept.
TEST_F(ContentSyncTest, CacheWithoutItsChecksumKeyIsNotReadButKept)
{
    cacheRelease(QStringLiteral("1"), bundleOf({ 1 }));
    preferences->remove(kChecksumKey);
    EXPECT_EQ(waitForTask(sync->readCachedBundle()), std::nullopt);
    EXPECT_TRUE(QFile::exists(sync->cacheFilePath()));
}

// The version moves on to 2 while the publication time stays that of release 1, since a manifest
// without a time doesn't clear the key. The key can therefore be older than the bundle beside it.
TEST_F(ContentSyncTest, NewReleaseWithoutPublicationTimeKeepsThePreviousOne)
{
    cacheRelease(QStringLiteral("1"), bundleOf({ 1 }), QStringLiteral("2026-01-10T00:00:00Z"));
    cacheRelease(QStringLiteral("2"), bundleOf({ 2 }));
    EXPECT_EQ(preferences->getString(kVersionKey), QStringLiteral("2"));
    EXPECT_EQ(preferences->getString(kPublishedKey), QStringLiteral("2026-01-10T00:00:00Z"));
}

// Both tasks are started before either is awaited, so the second call finds the first one running.
// It shares that run and its result: both callers get true from one manifest call and one bundle
// call.
TEST_F(ContentSyncTest, SecondCallerJoinsTheRunningSync)
{
    content.publishQuestions(QStringLiteral("3"), bundleOf({ 5 }));
    auto first = sync->syncIfNewer();
    auto second = sync->syncIfNewer();
    EXPECT_TRUE(waitForTask(std::move(first)));
    EXPECT_TRUE(waitForTask(std::move(second)));
    EXPECT_EQ(content.calls(kManifest), 1);
    EXPECT_EQ(content.calls(kBundle), 1);
}

// The count is taken from the raw text so that a bundle with too many questions can be refused
// before it is parsed into a list.
TEST(BundleBounds, ListItemsAreCountedWithoutBuildingTheList)
{
    // Commas and brackets count just at the top level and outside strings. In the fifth text the
    // items are the object, the string with an escaped quote, the empty list and 3, which makes 4.
    // In the sixth, the pair of backslashes is one escaped backslash, so the quote after it closes
    // the string. A leading byte order mark or white space is skipped, and text that isn't a list
    // counts as 0.
    const struct {
        const char *text;
        qsizetype items;
    } cases[] = {
        { "[]", 0 },
        { " \n[ \t]", 0 },
        { "[1]", 1 },
        { "\xEF\xBB\xBF[1,2]", 2 },
        { R"([{"a":[1,2,{"b":","}]},"x,]\"",[],3])", 4 },
        { R"(["\\",{"q":"\\\""},"]"])", 3 },
        { "{\"a\":[1,2]}", 0 },
        { "", 0 },
        { "7", 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(BundleBounds::countListItems(QByteArrayView(c.text)), c.items) << c.text;
    // As many as the bank's reader finds in a real bundle.
    const QByteArray bundle = QByteArray::fromStdString(bundleOf({ 1, 2, 3, 4, 5 }).dump());
    EXPECT_EQ(BundleBounds::countListItems(bundle), 5);
}

// With an empty cacheFolder the service picks the platform's data folder for the app. The cache
// must not land in the documents folder, where the person keeps their own files.
TEST_F(ContentSyncTest, CacheLivesInTheAppsOwnDataFolder)
{
    ContentSyncService defaults(
        session, ContentSyncOptions { preferences, clock, {}, std::chrono::milliseconds(8000) });
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(defaults.cacheFilePath(), dataFolder + QStringLiteral("/questions_cache.json"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_NE(QFileInfo(defaults.cacheFilePath()).absolutePath(), QFileInfo(documents).absoluteFilePath());
}

TEST_F(ContentSyncTest, RecentContentCountsTheLastSevenDays)
{
    // Now: 2026-01-15 12:00 UTC.
    Json bundle = Json::array();
    // Days 0 to 6 before today count, so items 1 and 2 do. Eight days ago, tomorrow, an unreadable
    // date, the item without a date and the entry that isn't an object are passed over without
    // spoiling the count of the rest.
    const std::pair<qint64, const char *> items[] = {
        { 1, "2026-01-15" }, // today
        { 2, "2026-01-09" }, // 6 days ago
        { 3, "2026-01-07" }, // 8 days ago
        { 4, "2026-01-16" }, // tomorrow
        { 5, "not a date" },
    };
    for (const auto &[id, day] : items)
        bundle.push_back(Json(questionJson(id, { { "introduced_on", day } })));
    bundle.push_back(Json(questionJson(6)));
    bundle.push_back("not an object");
    cacheRelease(QStringLiteral("1"), bundle);

    struct Case {
        const char *publishedAt;
        std::optional<qint64> count;
    };
    // The publication time opens a window of exactly seven days, with its end included: noon on
    // the 8th still counts on the 15th at noon, one second earlier doesn't. For the time without a
    // zone, 08:00 on the 14th falls inside the window whatever the machine's offset, so the result
    // is the same everywhere.
    const Case cases[] = {
        { "2026-01-14T08:00:00Z", 2 },
        { "2026-01-08T12:00:00Z", 2 }, // exactly 7 days
        { "2026-01-08T11:59:59Z", std::nullopt }, // a second more
        { "2026-01-07T12:00:00Z", std::nullopt },
        { "2026-01-14T08:00:00", 2 }, // no zone: local time
        { "20260108T120000Z", 2 }, // basic form
        { "20260108T115959Z", std::nullopt },
        { "2026-01-14T08:00:00+99:00", std::nullopt },
        { "yesterday", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.publishedAt);
        // Just the key changes between cases while the cached bundle stays, so the count is either
        // the same 2 or missing. An unreadable time or offset gives no information, not a count of
        // 0.
        preferences->setString(kPublishedKey, QString::fromLatin1(c.publishedAt));
        const auto info = waitForTask(sync->recentContentInfo());
        EXPECT_EQ(info ? std::optional<qint64>(info->count) : std::nullopt, c.count);
    }

    preferences->remove(kPublishedKey);
    EXPECT_FALSE(waitForTask(sync->recentContentInfo()));
}

// A recent release with no recent question gives no information either, so callers don't see a
// count of 0. Once the file is removed the result is also empty, although the keys are still
// there.
TEST_F(ContentSyncTest, RecentContentIsNoneWithoutNewItemsOrCache)
{
    cacheRelease(QStringLiteral("1"), bundleOf({ 1 }, "2025-01-01"), QStringLiteral("2026-01-14T08:00:00Z"));
    EXPECT_FALSE(waitForTask(sync->recentContentInfo()));
    QFile::remove(sync->cacheFilePath());
    EXPECT_FALSE(waitForTask(sync->recentContentInfo()));
}

// ---------------------------------------------------------------- daily challenge

TEST_F(ContentSyncTest, DailyChallengeIsTakenOnlyWhenAvailableDatedTodayAndConsistent)
{
    // 01:00 UTC on the 15th is still the 14th at UTC-5.
    clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(1, 0), Qt::UTC));
    // The offset makes the local date differ from the UTC one. A service that used local time
    // would accept "2026-01-14" and refuse "2026-01-15", the reverse of what the cases require.
    clock->setLocalOffset(-5 * 3600);
    const Json question5 = Json(questionJson(5));
    struct Case {
        const char *name;
        std::function<void(Json &)> change;
        std::optional<qint64> id;
        bool carriesQuestion;
    };
    // A question that can't be read costs just the question: the id is still accepted and the
    // caller can look it up. A readable question with another id contradicts the answer and voids
    // it. Ids must be positive integers in JSON, so 0, "5" and 5.0 are refused.
    const Case cases[] = {
        { "with its question", [&](Json &a) { a["question"] = question5; }, 5, true },
        { "without a question", [](Json &) {}, 5, false },
        { "with an unreadable question",
            [](Json &a) {
                a["question"] = { { "id", 5 } };
            },
            5, false },
        { "question of another id", [](Json &a) { a["question"] = Json(questionJson(6)); }, std::nullopt, false },
        { "dated yesterday in UTC", [](Json &a) { a["challenge_date"] = "2026-01-14"; }, std::nullopt, false },
        { "dated tomorrow", [](Json &a) { a["challenge_date"] = "2026-01-16"; }, std::nullopt, false },
        { "not available", [](Json &a) { a["available"] = false; }, std::nullopt, false },
        { "available as text", [](Json &a) { a["available"] = "true"; }, std::nullopt, false },
        { "question id 0", [](Json &a) { a["question_id"] = 0; }, std::nullopt, false },
        { "question id as text", [](Json &a) { a["question_id"] = "5"; }, std::nullopt, false },
        { "question id 5.0", [](Json &a) { a["question_id"] = 5.0; }, std::nullopt, false },
        { "no date", [](Json &a) { a.erase("challenge_date"); }, std::nullopt, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json answer = dailyAnswer(5);
        c.change(answer);
        content.setAnswer(kDaily, answer);
        // Without this step the checks below would pass on a service that had never set anything.
        // Now they show that each fetch clears practice mode, and that a refused one clears the
        // date as well.
        waitForTask(sync->practiceForToday({ makeQuestion(9) })); // leaves a date and practice mode behind
        DebugLines debug;
        EXPECT_EQ(waitForTask(sync->fetchDailyChallenge()), c.id);
        EXPECT_TRUE(DebugLines::lines().isEmpty()); // a refusal is silent
        EXPECT_FALSE(sync->practiceMode());
        EXPECT_EQ(
            sync->dailyChallengeDate(), c.id ? std::optional<QString>(QStringLiteral("2026-01-15")) : std::nullopt);
        ASSERT_EQ(bool(sync->dailyQuestion()), c.carriesQuestion);
        if (c.carriesQuestion) {
            EXPECT_EQ(sync->dailyQuestion()->id, 5);
        }
    }
}

// A failed call gives the same empty result as a refused answer, but it leaves one debug line
// where a refusal leaves none.
TEST_F(ContentSyncTest, FailedDailyRequestYieldsNothingWithOneDebugLine)
{
    content.setReply(kDaily, RpcReply::error(13, QStringLiteral("internal")));
    DebugLines debug;
    EXPECT_EQ(waitForTask(sync->fetchDailyChallenge()), std::nullopt);
    EXPECT_EQ(DebugLines::lines(), QStringList { QStringLiteral("Nakama social RPC failed: tamsel_daily_challenge") });
}

TEST_F(ContentSyncTest, PracticePickFollowsTheUtcDayNumber)
{
    // Candidates 1..7 (mcq, binary, two truths); rank and slider are not.
    QList<QuestionPtr> bank = { makeQuestion(7), makeQuestion(3, { { "type", "binary" } }), makeQuestion(1),
        makeQuestion(50, { { "type", "slider" } }), makeQuestion(5), makeQuestion(2),
        makeQuestion(6, { { "type", "two_truths_lie" } }), makeQuestion(4) };
    // Confirms that the fixture really turns the type text into a slider. If it fell back to a
    // default type, question 50 could become a candidate and the positions worked out below would
    // shift.
    ASSERT_TRUE(makeQuestion(50, { { "type", "slider" } })->type == QuestionType::slider);
    const QDate day19000 = QDate(1970, 1, 1).addDays(19000);
    // Half an hour before midnight UTC; the next change of the clock, to 00:10, crosses the date
    // line after just 40 minutes. The pick depends on the UTC date and not on the time passed.
    clock->setNow(QDateTime(day19000, QTime(23, 30), Qt::UTC));

    QuestionPtr pick = waitForTask(sync->practiceForToday(bank));
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->id, 3); // position 19000 % 7 = 2
    EXPECT_TRUE(sync->practiceMode());
    EXPECT_EQ(sync->dailyChallengeDate(), day19000.toString(Qt::ISODate));
    EXPECT_EQ(Json::parse(preferences->getString(kPracticeKey)->toStdString()),
        Json({ { "date", day19000.toString(Qt::ISODate).toStdString() }, { "question_id", 3 } }));

    // The same day keeps its pick even when the bank changed around it.
    bank.append(makeQuestion(8));
    // With question 8 there are eight candidates, and 19000 % 8 = 0 would pick question 1. Getting
    // 3 again shows that the stored pick wins over the calculation on the same day.
    EXPECT_EQ(waitForTask(sync->practiceForToday(bank))->id, 3);

    // The next day moves on by the day number.
    bank.removeLast();
    clock->setNow(QDateTime(day19000.addDays(1), QTime(0, 10), Qt::UTC));
    // Day 19001 % 7 = 3, the fourth of the sorted ids. The stored pick carries yesterday's date
    // and is therefore passed over.
    EXPECT_EQ(waitForTask(sync->practiceForToday(bank))->id, 4);

    // An unreadable stored pick is ignored.
    preferences->setString(kPracticeKey, QStringLiteral("{not json"));
    EXPECT_EQ(waitForTask(sync->practiceForToday(bank))->id, 4);
}

// A slider can't be a practice question, so there is no pick, yet the mode and date are set all
// the same. In practice mode an answer is refused before any request is made, because the server
// knows nothing of a locally chosen question.
TEST_F(ContentSyncTest, PracticeModeSendsNoAnswerEvenWithoutCandidates)
{
    EXPECT_FALSE(waitForTask(sync->practiceForToday({ makeQuestion(50, { { "type", "slider" } }) })));
    EXPECT_TRUE(sync->practiceMode());
    EXPECT_EQ(sync->dailyChallengeDate(), today());
    EXPECT_FALSE(waitForTask(sync->recordChallengeAnswer(today(), 50, 1)));
    EXPECT_EQ(content.calls(kAnswer), 0);
}

TEST_F(ContentSyncTest, ChallengeAnswerIsRecordedOnlyWhenTheServerSaysOk)
{
    struct Case {
        std::optional<Json> answer;
        bool recorded;
    };
    // ok has to be the boolean true. Text, a missing field and a failed call all report the answer
    // as not recorded.
    const Case cases[] = {
        { Json({ { "ok", true } }), true },
        { Json({ { "ok", "true" } }), false },
        { Json::object(), false },
        { std::nullopt, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer->dump() : "failure");
        if (c.answer)
            content.setAnswer(kAnswer, *c.answer);
        else
            content.setReply(kAnswer, RpcReply::error(3, QStringLiteral("bad")));
        EXPECT_EQ(waitForTask(sync->recordChallengeAnswer(QStringLiteral("2026-01-15"), 5, -1)), c.recorded);
    }
    // The choice index -1 is passed to the server unchanged; the service neither drops nor
    // corrects it.
    EXPECT_EQ(content.payloads(kAnswer).last(),
        Json({ { "challenge_date", "2026-01-15" }, { "question_id", 5 }, { "choice_index", -1 } }));
}

TEST_F(ContentSyncTest, ChallengeStatsNeedAPositiveIntegerCount)
{
    struct Case {
        Json answer;
        std::optional<qint64> total;
    };
    // A count of 0 gives no statistics at all, so whoever uses them doesn't have to handle an
    // empty total. A fractional type is refused even when its value is whole, as with 3.0.
    const Case cases[] = {
        { { { "total_answers", 12 } }, 12 },
        { { { "total_answers", 1 } }, 1 },
        { { { "total_answers", 0 } }, std::nullopt },
        { { { "total_answers", 3.0 } }, std::nullopt },
        { { { "total_answers", "3" } }, std::nullopt },
        { Json::object(), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.dump());
        content.setAnswer(kStats, c.answer);
        const auto stats = waitForTask(sync->fetchChallengeStats(QStringLiteral("2026-01-15")));
        EXPECT_EQ(stats ? std::optional<qint64>(stats->totalAnswers) : std::nullopt, c.total);
    }
    EXPECT_EQ(content.payloads(kStats).last(), Json({ { "challenge_date", "2026-01-15" } }));
}

TEST_F(ContentSyncTest, QuestionFeedbackIsConfirmedOnlyByAClearAnswerInTime)
{
    struct Case {
        const char *name;
        RpcReply reply;
        QuestionFeedbackResult result;
    };
    // An answer counts as confirmed when both ok and duplicate are booleans and ok is true.
    // Anything less clear is unconfirmed, which covers the case where the server may have stored
    // the feedback but didn't say so.
    const Case cases[] = {
        { "recorded", RpcReply::ok(QStringLiteral(R"({"ok":true,"duplicate":false})")),
            QuestionFeedbackResult::recorded },
        { "duplicate", RpcReply::ok(QStringLiteral(R"({"ok":true,"duplicate":true})")),
            QuestionFeedbackResult::duplicate },
        { "no duplicate flag", RpcReply::ok(QStringLiteral(R"({"ok":true})")), QuestionFeedbackResult::unconfirmed },
        { "duplicate as text", RpcReply::ok(QStringLiteral(R"({"ok":true,"duplicate":"no"})")),
            QuestionFeedbackResult::unconfirmed },
        { "not ok", RpcReply::ok(QStringLiteral(R"({"ok":false,"duplicate":false})")),
            QuestionFeedbackResult::unconfirmed },
        { "failure", RpcReply::error(13, QStringLiteral("internal")), QuestionFeedbackResult::unconfirmed },
        // Answered only after the feedback's deadline has passed.
        { "no answer in time", RpcReply::held(RpcReply::error(14, QStringLiteral("unavailable"))),
            QuestionFeedbackResult::unconfirmed },
    };
    // Placed outside the loop because the last check counts failure lines over all cases: one from
    // the plain failure and one from the held answer that arrives late.
    DebugLines debug;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        content.setReply(kFeedback, c.reply);
        const int before = content.calls(kFeedback);
        EXPECT_EQ(waitForTask(sync->submitQuestionFeedback(42, -1)), c.result);
        // The service has given up after its deadline, possibly before the fake has seen the
        // request. The test waits for the call to arrive, since releasing earlier would find
        // nothing to release and leave the request hanging.
        if (c.reply.hold) {
            ASSERT_TRUE(spinUntil([&] { return content.calls(kFeedback) == before + 1; }));
            server.http().releaseHeld();
        }
    }
    EXPECT_EQ(content.payloads(kFeedback).first(), Json({ { "question_id", 42 }, { "verdict", -1 } }));
    // The request past its limit runs on to its own end, its late answer.
    EXPECT_TRUE(spinUntil([] {
        return DebugLines::lines().count(QStringLiteral("Nakama social RPC failed: tamsel_question_feedback")) == 2;
    }));
}

// Local listeners are told before the request goes out and whatever comes of it, even when the
// server fails. The result reports just whether the server confirmed both the deletion and the
// kept account.
TEST_F(ContentSyncTest, DeletionNotifiesTheErasureListenersOnceBeforeTheRequest)
{
    struct Case {
        const char *name;
        RpcReply reply;
        bool confirmed;
    };
    const Case cases[] = {
        { "confirmed", RpcReply::ok(QStringLiteral(R"({"ok":true,"account_kept":true})")), true },
        { "account not kept", RpcReply::ok(QStringLiteral(R"({"ok":true,"account_kept":false})")), false },
        { "no account_kept", RpcReply::ok(QStringLiteral(R"({"ok":true})")), false },
        { "not ok", RpcReply::ok(QStringLiteral(R"({"ok":false,"account_kept":true})")), false },
        { "failure", RpcReply::error(14, QStringLiteral("unavailable")), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        content.setReply(kDelete, c.reply);
        // Each signal appends the number of requests sent so far in this case. A list of exactly
        // one 0 therefore proves two things: the signal came once, and it came before the request.
        QList<int> requestsSeenByListener;
        const int before = content.calls(kDelete);
        const auto connection = QObject::connect(erasure.get(), &FoodReviewGameplayErasure::changed,
            [&] { requestsSeenByListener.append(content.calls(kDelete) - before); });
        EXPECT_EQ(waitForTask(sync->deleteRemoteGameplayData()), c.confirmed);
        // The handler refers to variables of this round of the loop, while the erasure object
        // lives on. It must be disconnected before they go out of scope, or the next case would
        // call it with dangling references.
        QObject::disconnect(connection);
        EXPECT_EQ(requestsSeenByListener, QList<int> { 0 });
        EXPECT_EQ(content.calls(kDelete) - before, 1);
        EXPECT_EQ(content.payloads(kDelete).last(), Json::object());
    }
}

// ---------------------------------------------------------------- learning and forum

TEST_F(ContentSyncTest, DailyLearningNeedsTodayAndTheQuestionsSnapshot)
{
    LearningReleaseFixture release;
    const std::string date = today().toStdString();
    // The question comes from the release's own snapshot, because the learning content is tied to
    // that exact text by its digest. A question from the other fixtures would not match.
    const Json question = Json(release.snapshotEntry(101).at("question"));
    const Json base = { { "available", true }, { "challenge_date", date }, { "question_id", 101 },
        { "question", question }, { "daily_learning", Json(release.dailyLearning(date)) },
        { "forum_sections", Json(LearningReleaseFixture::forumSections()) } };
    struct Case {
        const char *name;
        std::function<void(Json &)> change;
        bool accepted;
    };
    // introduced_on may be added without breaking the match, while a changed question text may
    // not. The two cases with id 102 split the ids apart, once in the question and once in the
    // answer, and both are refused.
    const Case cases[] = {
        { "as published", [](Json &) {}, true },
        { "question with its introduced-on date", [](Json &a) { a["question"]["introduced_on"] = "2026-01-01"; },
            true },
        { "question text changed", [](Json &a) { a["question"]["question"] = "Another?"; }, false },
        { "no question", [](Json &a) { a.erase("question"); }, false },
        { "question of another id", [](Json &a) { a["question"]["id"] = 102; }, false },
        { "dated yesterday", [](Json &a) { a["challenge_date"] = "2026-01-14"; }, false },
        { "not available", [](Json &a) { a["available"] = false; }, false },
        { "binding of another question", [](Json &a) { a["question_id"] = 102; }, false },
        { "no learning", [](Json &a) { a.erase("daily_learning"); }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json answer = base;
        c.change(answer);
        content.setAnswer(kDaily, answer);
        const auto binding = waitForTask(sync->fetchDailyLearning());
        ASSERT_EQ(binding.has_value(), c.accepted);
        if (binding) {
            EXPECT_EQ(binding->questionId, 101);
            // The expected digest is that of the question as first published. It must hold in the
            // case with the added introduced_on too, which shows that this field is left out of
            // the comparison.
            EXPECT_EQ(binding->snapshotSha256, contentDigest(canonicalJson(question)));
        }
    }
}

TEST_F(ContentSyncTest, ForumSectionsAreReadWithoutADateCheck)
{
    const Json sections = Json(LearningReleaseFixture::forumSections());
    // An answer that is unavailable and years old would be refused as a daily challenge. The forum
    // sections in it don't depend on the day, so they are still read.
    content.setAnswer(
        kDaily, { { "available", false }, { "challenge_date", "2020-01-01" }, { "forum_sections", sections } });
    const auto parsed = waitForTask(sync->fetchForumSections());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->section(QStringLiteral("recipes")).categoryId, 12);

    // The sections object has a state but lacks the rest, and gives no result rather than a partly
    // filled one. A failed call ends the same way.
    content.setAnswer(kDaily, { { "forum_sections", { { "state", "available" } } } });
    EXPECT_FALSE(waitForTask(sync->fetchForumSections()));
    content.setReply(kDaily, RpcReply::error(13, QStringLiteral("internal")));
    EXPECT_FALSE(waitForTask(sync->fetchForumSections()));
}

TEST_F(ContentSyncTest, LearningManifestAndBundleAreHandedOnAsAnswered)
{
    LearningReleaseFixture release;
    content.setAnswer(kManifest, Json(release.manifest()));
    content.setAnswer(kLearning, Json(release.envelope()));

    // The service returns these answers whole and unchecked at this level; comparing the complete
    // JSON shows that no field is lost or altered on the way.
    EXPECT_EQ(waitForTask(sync->fetchLearningManifest()), Json(release.manifest()));
    EXPECT_EQ(waitForTask(sync->fetchLearningBundle(QStringLiteral("1.2.3"))), Json(release.envelope()));
    EXPECT_EQ(waitForTask(sync->fetchLearningBundle()), Json(release.envelope()));
    // Without a version the payload is an empty object and not a version field with an empty text,
    // so the server can tell that no particular version was asked for.
    EXPECT_EQ(content.payloads(kLearning), (QList<Json> { Json({ { "version", "1.2.3" } }), Json::object() }));

    content.setReply(kLearning, RpcReply::error(5, QStringLiteral("not found")));
    EXPECT_EQ(waitForTask(sync->fetchLearningBundle()), std::nullopt);
}
