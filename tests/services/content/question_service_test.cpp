/*
 * Runs a QuestionService against in-memory stores, a fake clock and a seeded random source, and
 * checks the bank it loads, the ids it remembers and the quizzes it builds. The usual path is to
 * fill the asset store, build a service through the fixture, attach the optional bundle reader or
 * diagnostics reporter, and then wait for its tasks to finish. Stores are handed over at
 * construction, so a test that replaces one does so before building the service. Where random
 * choice decides the outcome, tests loop over many seeds and assert properties that must hold for
 * all of them, not one exact quiz.
 */
#include "services/content/question_service.h"

#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "services/storage/asset_store.h"
#include "utils/clock.h"
#include "services/storage/preferences_store.h"
#include "utils/random_source.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <algorithm>

using ordered_json = OrderedJson;

namespace {

const QString kAsset = QStringLiteral("assets/questions.json");
const QString kCatalog = QStringLiteral("content/catalog.json");

QList<qint64> idsOf(const QList<QuestionPtr> &questions)
{
    QList<qint64> ids;
    for (const auto &q : questions)
        ids.append(q->id);
    return ids;
}

// Builds the array by hand because the JSON library may read nested braces as an object when each
// inner list starts with a string. An empty list gives an empty array, not null.
ordered_json arrayOf(std::initializer_list<ordered_json> items)
{
    ordered_json array = ordered_json::array();
    for (const auto &item : items)
        array.push_back(item);
    return array;
}

// Both ends are included, so idRange(1, 8) gives eight questions, and id n sits at index n - 1
// when the range starts at 1. Tests that pass no extra fields count on questionJson's defaults:
// category plants and the non-interactive type mcq.
ordered_json idRange(qint64 from, qint64 to, const ordered_json &extra = ordered_json::object())
{
    ordered_json array = ordered_json::array();
    for (qint64 id = from; id <= to; ++id)
        array.push_back(questionJson(id, extra));
    return array;
}

// Passing nullopt stands for a bundle that does not exist. The text is captured by value, so the
// reader can be called again and gives the same answer.
QuestionService::BundleReader readerOf(std::optional<QByteArray> text)
{
    // A copy: QCoro 0.8 moves from an lvalue given to co_return.
    return [text]() -> QCoro::Task<std::optional<QByteArray>> { co_return std::optional<QByteArray>(text); };
}

// Asks each pair once, from the earlier question's side. Lists of zero or one question have no
// pair and give false.
bool anySharedFact(const QList<QuestionPtr> &questions)
{
    for (qsizetype i = 0; i < questions.size(); ++i) {
        for (qsizetype j = i + 1; j < questions.size(); ++j) {
            if (questions[i]->sharesFactWith(*questions[j]))
                return true;
        }
    }
    return false;
}

// GoogleTest builds a new fixture object for each test, so stores and clock start fresh between
// tests but not between the loop passes inside one test. Loops that need a clean store replace the
// pointer themselves.
class QuestionServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<AssetStore> assets = AssetStore::inMemory({});
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    // Noon on 10 March 2025 decides which additions are due: those dated up to that day are, while
    // one dated 2025-04-01 is not. Tests of latest_discoveries depend on this unless they move the
    // clock.
    std::shared_ptr<FakeClock> clock =
        std::make_shared<FakeClock>(QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC));

    // Hands over the stores the fixture holds at this moment. Reassigning `assets` or
    // `preferences` later does not redirect a service that was already built.
    std::unique_ptr<QuestionService> service(quint32 seed = 7)
    {
        return std::make_unique<QuestionService>(assets, preferences, clock, std::make_shared<SeededRandom>(seed));
    }
    // Writes to the store only. A service that has already loaded its bank goes on using it until
    // invalidateCache() is called.
    void setAsset(const ordered_json &array) { assets->put(kAsset, jsonBytes(array)); }
    // Numbers the files from 1 in the order given, which is also the order they are merged in. Two
    // entries become 1.json and 2.json, and some tests overwrite or list those names directly. The
    // catalog is replaced whole on each call.
    void setAdditions(const std::vector<std::pair<ordered_json, ordered_json>> &entries)
    {
        ordered_json list = ordered_json::array();
        int n = 0;
        for (const auto &[stamp, questions] : entries) {
            const QString path = QStringLiteral("content/additions/%1.json").arg(++n);
            assets->put(path, jsonBytes(questions));
            // Each inner pair starts with a string, so the library turns the outer braces into an
            // object with two keys instead of a list of lists.
            list.push_back({{"path", path.toStdString()}, {"introduced_on", stamp}});
        }
        assets->put(kCatalog, jsonBytes({{"additions", list}}));
    }
    QList<QuestionPtr> load(QuestionService &s) { return waitForTask(s.loadQuestions()); }
};

} // namespace

// --- the bank ---------------------------------------------------------------

TEST_F(QuestionServiceTest, MergesAssetAdditionsAndBundleFirstIdWins)
{
    // The second question 2 is kept, but question 3 has an empty text and is left out of the bank.
    // An object that makes no usable question is skipped without failing the load.
    setAsset(arrayOf({questionJson(1), questionJson(2), questionJson(2, {{"question", "again"}}),
                      questionJson(3, {{"question", ""}})}));
    // Id 2 loses to the asset. Id 10 appears in both additions and keeps the first one's date,
    // 2025-03-01.
    setAdditions({{"2025-03-01", arrayOf({questionJson(10), questionJson(2), questionJson(11, {{"introduced_on", "1999-01-01"}})})},
                  {"2025-03-05", arrayOf({questionJson(12), questionJson(10)})}});
    auto s = service();
    // Id 12 is already known from an addition, so the bundle's later date for it is ignored. The
    // text entry is passed over and the rest of the bundle still counts. Question 21 has no date,
    // so it joins the bank but not introducedOn().
    s->cachedBundleReader = readerOf(jsonBytes(arrayOf({questionJson(20, {{"introduced_on", "2025-03-07"}}),
                                                        questionJson(12, {{"introduced_on", "2025-03-09"}}),
                                                        ordered_json("not an object"), questionJson(21)})));

    const auto bank = load(*s);
    // Repeated ids of the asset are all kept; later sources only add new ids.
    EXPECT_EQ(idsOf(bank), QList<qint64>({1, 2, 2, 10, 11, 12, 20, 21}));
    EXPECT_EQ(bank[2]->question, QStringLiteral("again"));

    // Dates become midnight UTC and stand in bank order. Undated questions, here those of the
    // asset and 21, have no entry.
    const QList<std::pair<qint64, QDateTime>> expected {
        {10, QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC)},
        {11, QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC)}, // the catalog's date replaces the object's
        {12, QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC)},
        {20, QDateTime(QDate(2025, 3, 7), QTime(0, 0), Qt::UTC)},
    };
    EXPECT_EQ(s->introducedOn(), expected);
    // The kept text of a stamped question does not carry the stamp.
    EXPECT_EQ(bank[4]->sourceJson.indexOf(QStringLiteral("introduced_on")), -1);
}

// Additions are all or nothing. One bad entry or file also discards the valid 1.json and its
// dates, so neither 10 nor 20 appears, while asset question 1 and bundle question 30 still load.
TEST_F(QuestionServiceTest, AnyFaultInTheCatalogDropsEveryAddition)
{
    struct Case {
        const char *name;
        // Runs after a valid catalog with two addition files has been written, so each case
        // changes just what it is about.
        std::function<void(AssetStore &)> spoil;
    };
    // The named file exists, so only the path check keeps it out.
    auto catalogWithSecondPath = [](const ordered_json &path) {
        // The path is captured by value because the returned lambda outlives the parameter. The
        // first entry stays valid, so a path that slipped through would bring in both 10 and 21.
        return [path](AssetStore &a) {
            a.put(kCatalog, jsonBytes({{"additions", arrayOf({{{"path", "content/additions/1.json"}, {"introduced_on", "2025-03-01"}},
                                                             {{"path", path}, {"introduced_on", "2025-03-01"}}})}}));
            // The case with the number 2 as its path names no file, so there is nothing to put.
            if (path.is_string())
                a.put(QString::fromStdString(path.get<std::string>()), jsonBytes(arrayOf({questionJson(21)})));
        };
    };
    // The newline case needs an exact end of match: in Perl-style patterns a plain `$` also
    // matches just before a final newline.
    const Case cases[] = {
        {"path escaping the folder", catalogWithSecondPath("content/additions/../x.json")},
        {"path with a suffix", catalogWithSecondPath("content/additions/2.json.bak")},
        {"path with a trailing newline", catalogWithSecondPath("content/additions/2.json\n")},
        {"path outside the additions", catalogWithSecondPath("content/extra/2.json")},
        {"path with letters", catalogWithSecondPath("content/additions/a.json")},
        {"path not a text", catalogWithSecondPath(2)},
        {"listed file missing", [](AssetStore &a) {
             // setAdditions wrote 1.json and 2.json, so 9.json is listed but absent.
             a.put(kCatalog, jsonBytes({{"additions", arrayOf({{{"path", "content/additions/1.json"}}, {{"path", "content/additions/9.json"}}})}}));
         }},
        {"entry without a path", [](AssetStore &a) {
             a.put(kCatalog, jsonBytes({{"additions", arrayOf({{{"path", "content/additions/1.json"}}, {{"introduced_on", "x"}}})}}));
         }},
        {"additions not a list", [](AssetStore &a) { a.put(kCatalog, jsonBytes({{"additions", {{"path", "x"}}}})); }},
        {"catalog not an object", [](AssetStore &a) { a.put(kCatalog, jsonBytes(arrayOf({}))); }},
        {"catalog not JSON", [](AssetStore &a) { a.put(kCatalog, "{"); }},
        {"addition not a list", [](AssetStore &a) { a.put(QStringLiteral("content/additions/2.json"), jsonBytes({{"id", 1}})); }},
        {"addition holds a non-object", [](AssetStore &a) {
             // A non-object inside an addition is a fault, whereas the same thing inside the
             // bundle is merely skipped.
             a.put(QStringLiteral("content/additions/2.json"), jsonBytes(arrayOf({questionJson(21), 5})));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new store keeps the files one case put there from being found by the next. It must be
        // in place before service() is called.
        assets = AssetStore::inMemory({});
        setAsset(arrayOf({questionJson(1)}));
        setAdditions({{"2025-03-01", arrayOf({questionJson(10)})}, {"2025-03-02", arrayOf({questionJson(20)})}});
        c.spoil(*assets);
        auto s = service();
        s->cachedBundleReader = readerOf(jsonBytes(arrayOf({questionJson(30)})));
        EXPECT_EQ(idsOf(load(*s)), QList<qint64>({1, 30}));
        EXPECT_TRUE(s->introducedOn().isEmpty());
    }
}

// A stamp counts when it is a text of the exact form YYYY-MM-DD that names a day in the calendar.
// A bad stamp costs the question its date only: question 5 is loaded in each case.
TEST_F(QuestionServiceTest, OnlyRealCalendarDaysAreRecorded)
{
    struct Case {
        ordered_json stamp;
        bool recorded;
    };
    // 2024 is a leap year, so 29 February passes, while 30 February 2025 has the right form but no
    // such day. The full-width digits would pass a check that accepts any Unicode digit. The last
    // two non-text stamps are a JSON number and a JSON null.
    const Case cases[] = {
        {"2024-02-29", true}, {"2025-02-30", false}, {"2025-2-03", false}, {"2025-02-03 ", false},
        {"2025-02-03\n", false}, {"２０２５-02-03", false}, {20250203, false}, {nullptr, false},
        {"2025-13-01", false}, {"2025-00-10", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stamp.dump());
        setAsset(arrayOf({questionJson(1)}));
        auto s = service();
        // The bundle is used because the object's own stamp is read there. In an addition, the
        // catalog's date would replace it.
        s->cachedBundleReader = readerOf(jsonBytes(arrayOf({questionJson(5, {{"introduced_on", c.stamp}})})));
        EXPECT_EQ(idsOf(load(*s)), QList<qint64>({1, 5}));
        EXPECT_EQ(s->introducedOn().size(), c.recorded ? 1 : 0);
    }
}

// The bundle is optional: whether it is absent, malformed or failing to read, the load goes on
// without it and throws nothing.
TEST_F(QuestionServiceTest, AnUnusableBundleLeavesAssetAndAdditions)
{
    struct Case {
        const char *name;
        QuestionService::BundleReader reader;
    };
    const Case cases[] = {
        {"no reader", nullptr},
        {"no bundle", readerOf(std::nullopt)},
        {"not a list", readerOf(QByteArray(R"({"questions":[]})"))},
        {"not JSON", readerOf(QByteArray("[{\"id\":30,"))},
        {"reader fails", []() -> QCoro::Task<std::optional<QByteArray>> {
             throw std::runtime_error("disk gone");
             // Never reached, but it makes the lambda a coroutine. The exception is therefore
             // stored in the task and appears when the service awaits it, not at the call itself.
             co_return std::nullopt;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setAsset(arrayOf({questionJson(1)}));
        setAdditions({{"2025-03-01", arrayOf({questionJson(10)})}});
        auto s = service();
        s->cachedBundleReader = c.reader;
        EXPECT_EQ(idsOf(load(*s)), QList<qint64>({1, 10}));
    }
}

// The asset is the one source the bank can't do without. Here a single non-object in the list is
// enough to fail the whole load.
TEST_F(QuestionServiceTest, AnUnusableAssetFailsTheLoadUntilItIsFixed)
{
    const std::optional<QByteArray> cases[] = {
        std::nullopt, QByteArray("not json"), QByteArray(R"({"id":1})"), jsonBytes(arrayOf({questionJson(1), 3})),
    };
    for (const auto &bytes : cases) {
        SCOPED_TRACE(bytes ? bytes->toStdString() : "missing");
        // With a shared store, the asset repaired in one pass would still be there in the next,
        // and the missing case would hold only while it came first.
        assets = AssetStore::inMemory({});
        if (bytes)
            assets->put(kAsset, *bytes);
        auto s = service();
        EXPECT_THROW(load(*s), QuestionBankError);
        // The same service is used again without invalidateCache(), which shows that a failed load
        // is not kept.
        setAsset(arrayOf({questionJson(1)}));
        EXPECT_EQ(idsOf(load(*s)), QList<qint64>({1}));
    }
}

TEST_F(QuestionServiceTest, KeepsTheBankUntilInvalidated)
{
    setAsset(arrayOf({questionJson(1)}));
    auto s = service();
    int reads = 0;
    QByteArray bundle = jsonBytes(arrayOf({questionJson(30)}));
    // Captures by reference, so a later change to `bundle` reaches the next read and `reads`
    // counts across calls.
    s->cachedBundleReader = [&]() -> QCoro::Task<std::optional<QByteArray>> {
        ++reads;
        co_return std::optional<QByteArray>(bundle);
    };
    const auto first = load(*s);
    // Comparing pointers shows that the second load returned the very same question object. Equal
    // ids alone could come from parsing the sources again.
    EXPECT_EQ(load(*s)[1].get(), first[1].get());
    EXPECT_EQ(reads, 1);

    bundle = jsonBytes(arrayOf({questionJson(31, {{"introduced_on", "2025-03-01"}})}));
    s->invalidateCache();
    EXPECT_EQ(idsOf(load(*s)), QList<qint64>({1, 31}));
    EXPECT_EQ(reads, 2);
    // The first bundle carried no date, so this single entry belongs to 31 and shows that the
    // dates are rebuilt together with the bank.
    EXPECT_EQ(s->introducedOn().size(), 1);
}

// Two loads overlap: the older one waits at the gate with question 40 while the newer one finishes
// with 50. The older caller gets its own result, but the kept bank and dates must remain those of
// the newer load.
TEST_F(QuestionServiceTest, ALoadBegunBeforeInvalidationDoesNotOverwriteANewerBank)
{
    setAsset(arrayOf({questionJson(1)}));
    auto s = service();
    Completion<void> gate;
    int calls = 0;
    s->cachedBundleReader = [&]() -> QCoro::Task<std::optional<QByteArray>> {
        if (++calls == 1) {
            // The first read stalls until the test lets it go.
            co_await gate.wait();
            co_return jsonBytes(arrayOf({questionJson(40, {{"introduced_on", "2025-03-01"}})}));
        }
        co_return jsonBytes(arrayOf({questionJson(50, {{"introduced_on", "2025-03-02"}})}));
    };

    // A QCoro task starts running at the call, so this load has already made read number one and
    // stopped at the gate before the cache is invalidated. Waiting for it here would block, as the
    // gate is still closed.
    auto older = s->loadQuestions();
    s->invalidateCache();
    // This load must start its own read instead of joining the stalled one, which belongs to the
    // invalidated state.
    EXPECT_EQ(idsOf(load(*s)), QList<qint64>({1, 50}));

    gate.setValue();
    EXPECT_EQ(idsOf(waitForTask(std::move(older))), QList<qint64>({1, 40}));

    // Loads once more after the older task has ended. The answer is still 50 and `calls` stays at
    // two, so it comes from the kept bank and not from a third read.
    EXPECT_EQ(idsOf(load(*s)), QList<qint64>({1, 50}));
    EXPECT_EQ(calls, 2);
    // An assertion that stops the test, since first() on an empty list would be undefined.
    ASSERT_EQ(s->introducedOn().size(), 1);
    EXPECT_EQ(s->introducedOn().first().first, 50);
}

TEST_F(QuestionServiceTest, CountsCategoriesAllAndStarterCollections)
{
    // An empty list is a valid asset. It gives a bank of no questions, in contrast to a missing or
    // malformed asset, which throws.
    setAsset(arrayOf({}));
    {
        auto s = service();
        // The total and both starter keys are present even at zero, while a category appears once
        // it has a question.
        const CategoryCounts expected {{"all", 0}, {"starter_reasons", 0}, {"starter_nutrition", 0}};
        EXPECT_EQ(waitForTask(s->getCategoryCounts()), expected);
    }
    // Id 15 appears twice on purpose, to tell counting questions from counting ids.
    setAsset(arrayOf({questionJson(15, {{"category", "ethics"}}), questionJson(9, {{"category", "nutrition"}}),
                      questionJson(96, {{"category", "ethics"}}), questionJson(15, {{"category", "ethics"}}),
                      questionJson(5000, {{"category", "planet"}})}));
    auto s = service();
    // Ethics counts questions: 15, 96 and 15 again make three, and all five go into the total. The
    // starter count goes by distinct id, so 15 and 96 make two.
    const CategoryCounts expected {{"ethics", 3}, {"nutrition", 1}, {"planet", 1}, {"all", 5},
                                   {"starter_reasons", 2}, {"starter_nutrition", 1}};
    EXPECT_EQ(waitForTask(s->getCategoryCounts()), expected);
}

TEST_F(QuestionServiceTest, LatestDiscoveriesTakeTheNewestDueDate)
{
    setAsset(arrayOf({questionJson(1)}));
    // Two files carry 2025-03-10, with a later date listed between them. Their questions are
    // joined in merge order, 20 and then 21 and 22.
    setAdditions({{"2025-03-01", arrayOf({questionJson(10), questionJson(11)})},
                  {"2025-03-10", arrayOf({questionJson(20)})},
                  {"2025-03-11", arrayOf({questionJson(30)})},
                  {"2025-03-10", arrayOf({questionJson(21), questionJson(22)})}});
    // One service answers all the cases below, so the due date is compared with the clock on each
    // call and not fixed when the bank is loaded.
    auto s = service();
    struct Case {
        QDateTime now;
        std::optional<QDate> date;
        QList<qint64> ids;
    };
    // A date is due from midnight UTC of its own day. One second before 10 March the answer is
    // still 1 March, and on 28 February nothing is due yet.
    const Case cases[] = {
        {QDateTime(QDate(2025, 3, 10), QTime(0, 0), Qt::UTC), QDate(2025, 3, 10), {20, 21, 22}},
        {QDateTime(QDate(2025, 3, 10), QTime(23, 59, 59), Qt::UTC), QDate(2025, 3, 10), {20, 21, 22}},
        {QDateTime(QDate(2025, 3, 9), QTime(23, 59, 59), Qt::UTC), QDate(2025, 3, 1), {10, 11}},
        {QDateTime(QDate(2025, 3, 11), QTime(0, 0), Qt::UTC), QDate(2025, 3, 11), {30}},
        {QDateTime(QDate(2025, 2, 28), QTime(23, 59), Qt::UTC), std::nullopt, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        clock->setNow(c.now);
        const auto found = waitForTask(s->latestDiscoveries());
        ASSERT_EQ(found.has_value(), c.date.has_value());
        // Both sides are known to be empty here, so there is no date to compare.
        if (!found)
            continue;
        EXPECT_EQ(found->date, QDateTime(*c.date, QTime(0, 0), Qt::UTC));
        EXPECT_EQ(found->questionIds, c.ids);
    }

    setAsset(arrayOf({questionJson(1)}));
    // The addition files are still in the store, but a catalog that lists none of them leaves no
    // dated question to discover.
    assets->put(kCatalog, jsonBytes({{"additions", ordered_json::array()}}));
    auto undated = service();
    EXPECT_FALSE(waitForTask(undated->latestDiscoveries()).has_value());
}

// --- recent and seen ids ----------------------------------------------------

TEST_F(QuestionServiceTest, MarkAsSeenMovesIdsToTheEndAndDropsBadEntries)
{
    // "x" and the empty text are not ids and vanish when the list is rewritten. 7 moves from the
    // middle to the end, giving 5, 9, 7, 8. Stored ids count as recent but not as seen in this
    // session, so the seen set holds just 7 and 8.
    preferences->setStringList(QStringLiteral("recent_question_ids"), {"5", "x", "7", "", "9"});
    auto s = service();
    waitForTask(s->markAsSeen({7, 8}));
    EXPECT_EQ(*preferences->getStringList(QStringLiteral("recent_question_ids")), QStringList({"5", "9", "7", "8"}));
    EXPECT_EQ(s->seenThisSession(), QSet<qint64>({7, 8}));
    EXPECT_EQ(*s->recentIds(), QList<qint64>({5, 9, 7, 8}));
}

// With 301 ids the oldest, 1, falls off the front and 2 to 301 remain.
TEST_F(QuestionServiceTest, RecentIdsKeepTheNewest300)
{
    auto s = service();
    QList<qint64> ids;
    for (qint64 id = 1; id <= 301; ++id)
        ids.append(id);
    waitForTask(s->markAsSeen(ids));
    const QStringList stored = *preferences->getStringList(QStringLiteral("recent_question_ids"));
    ASSERT_EQ(stored.size(), 300);
    EXPECT_EQ(stored.first(), QStringLiteral("2"));
    EXPECT_EQ(stored.last(), QStringLiteral("301"));

    // A new service reads them back once and keeps extending them.
    auto next = service();
    // Id 2 is at the front of the stored list, so marking it moves it to the end without pushing
    // another id out: the size stays 300 and 3 comes first.
    waitForTask(next->markAsSeen({2}));
    const QStringList again = *preferences->getStringList(QStringLiteral("recent_question_ids"));
    EXPECT_EQ(again.size(), 300);
    EXPECT_EQ(again.first(), QStringLiteral("3"));
    EXPECT_EQ(again.last(), QStringLiteral("2"));
}

// Preferences are a convenience here: with reads and writes both failing, the quiz is still full
// and the session's seen ids are still kept in memory.
TEST_F(QuestionServiceTest, AFailingPreferencesStoreDoesNotStopAQuiz)
{
    setAsset(idRange(1, 8));
    preferences->setFailReads(true);
    preferences->setFailWrites(true);
    auto s = service();
    EXPECT_EQ(waitForTask(s->getQuestions(QStringLiteral("plants"), 5)).size(), 5);
    EXPECT_EQ(s->seenThisSession().size(), 5);
}

// --- quiz assembly ------------------------------------------------------------

TEST_F(QuestionServiceTest, PoolsFollowTheKey)
{
    // The questions are laid out so that category, subcategory, id and date each select a
    // different set. Id 5 differs from a trainer subcategory only by its capital letter.
    setAsset(arrayOf({
        questionJson(15, {{"category", "ethics"}}),
        questionJson(9, {{"category", "nutrition"}, {"subcategory", "hidden_animal"}}),
        questionJson(2, {{"category", "nutrition"}, {"subcategory", "spot_the_animal"}}),
        questionJson(3, {{"category", "ethics"}, {"subcategory", "plant_vs_animal"}}),
        questionJson(4, {{"category", "planet"}, {"subcategory", "nutrient_showdown"}}),
        questionJson(5, {{"category", "planet"}, {"subcategory", "Hidden_animal"}}),
        questionJson(96, {{"category", "planet"}}),
    }));
    setAdditions({{"2025-03-01", arrayOf({questionJson(40, {{"category", "planet"}})})},
                  {"2025-03-02", arrayOf({questionJson(41, {{"category", "ethics"}}), questionJson(43)})}});
    struct Case {
        const char *key;
        QSet<qint64> ids;
    };
    // The trainer pool goes by subcategory and the starter pools by id, whatever the category: 96
    // is a planet question. Keys are matched case by case, so "Planet" finds nothing. Only the
    // newest due date feeds latest_discoveries, which leaves 40 out.
    const Case cases[] = {
        {"all", {15, 9, 2, 3, 4, 5, 96, 40, 41, 43}},
        {"latest_discoveries", {41, 43}},
        {"shopping_trainer", {9, 2, 3, 4}},
        {"starter_reasons", {15, 96}},
        {"starter_nutrition", {9}},
        {"planet", {4, 5, 96, 40}},
        {"Planet", {}},
        {"weak_spots", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        auto s = service();
        // Twenty is more than the largest pool of ten, and no facts are shared, so each quiz
        // contains its whole pool. Order is random, hence the comparison as sets.
        const auto quiz = waitForTask(s->getQuestions(QString::fromLatin1(c.key), 20));
        const auto ids = idsOf(quiz);
        EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()), c.ids);
        // The set comparison would hide a question served twice; the size does not.
        EXPECT_EQ(ids.size(), c.ids.size());
    }
}

// A count of zero or less gives nothing even when a review id is passed, and an unknown key gives
// an empty quiz instead of an error. None of these calls marks a question as seen.
TEST_F(QuestionServiceTest, EmptyQuizzes)
{
    setAsset(idRange(1, 5));
    auto s = service();
    EXPECT_TRUE(waitForTask(s->getQuestions(QStringLiteral("plants"), 0)).isEmpty());
    EXPECT_TRUE(waitForTask(s->getQuestions(QStringLiteral("plants"), -2, {1})).isEmpty());
    EXPECT_TRUE(waitForTask(s->getQuestions(QStringLiteral("nothing"), 5)).isEmpty());
    // No addition is due yet.
    setAdditions({{"2025-04-01", arrayOf({questionJson(40)})}});
    // The bank is already loaded at this point, so without this call the new catalog would not be
    // read and the quiz would be empty for the wrong reason.
    s->invalidateCache();
    EXPECT_TRUE(waitForTask(s->getQuestions(QStringLiteral("latest_discoveries"), 5)).isEmpty());
    EXPECT_TRUE(s->seenThisSession().isEmpty());
}

namespace {

// A mixed bank with fact links of every form, several kinds and difficulties.
ordered_json mixedBank()
{
    const char *categories[] = {"plants", "dairy", "eggs", "planet"};
    const char *kinds[] = {"mcq", "mcq", "binary", "mcq", "rank", "mcq", "slider", "binary", "match", "two_truths_lie"};
    ordered_json bank = ordered_json::array();
    for (int id = 1; id <= 48; ++id) {
        // Fields cycle with different periods so that they combine freely. Id 35 gets planet, s5,
        // mcq and difficulty 1 + 245 % 5 = 1; it also gets fact-2 and links to 36 and 44.
        // Difficulty stays within 1 to 5.
        ordered_json extra = {{"category", categories[id % 4]}, {"subcategory", "s" + std::to_string(id % 6)},
                              {"type", kinds[id % 10]}, {"difficulty", 1 + (id * 7) % 5}};
        if (id % 5 == 0)
            extra["fact_id"] = "fact-" + std::to_string(id % 3);
        // Id 42 links to 43 and 51, and 51 is past the end of the bank, so a link to an unknown
        // question is covered too.
        if (id % 7 == 0)
            extra["related_question_ids"] = {id + 1, id + 9};
        if (id % 11 == 0)
            extra["primary_food"] = "oats";
        bank.push_back(questionJson(id, extra));
    }
    return bank;
}

} // namespace

TEST_F(QuestionServiceTest, AssembledQuizzesNeverRepeatAFact)
{
    setAsset(mixedBank());
    for (quint32 seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        auto s = service(seed);
        // The rounds share a service, so the second and third must build a full quiz while up to
        // twenty of the 48 questions are already seen.
        for (int round = 0; round < 3; ++round) {
            const auto quiz = waitForTask(s->getQuestions(QStringLiteral("all"), 10));
            ASSERT_EQ(quiz.size(), 10);
            EXPECT_FALSE(anySharedFact(quiz));
            // A quiz of ten holds at least two interactive questions, whether they were picked
            // directly or swapped in.
            EXPECT_GE(std::count_if(quiz.begin(), quiz.end(), [](const QuestionPtr &q) { return q->isInteractive(); }), 2);
            for (const auto &q : quiz) {
                EXPECT_TRUE(s->seenThisSession().contains(q->id));
            }
        }
    }
}

// Questions 2 and 3 test the same fact, so just one of them can join 1 and 4, which makes three.
// The quiz stays short: it neither repeats the fact nor borrows dairy question 5.
TEST_F(QuestionServiceTest, ASmallCategoryGivesAShorterQuiz)
{
    setAsset(arrayOf({questionJson(1, {{"category", "eggs"}}), questionJson(2, {{"category", "eggs"}, {"fact_id", "f"}}),
                      questionJson(3, {{"category", "eggs"}, {"fact_id", "f"}}), questionJson(4, {{"category", "eggs"}}),
                      questionJson(5, {{"category", "dairy"}})}));
    for (quint32 seed = 1; seed <= 20; ++seed) {
        auto s = service(seed);
        EXPECT_EQ(waitForTask(s->getQuestions(QStringLiteral("eggs"), 10)).size(), 3);
    }
}

TEST_F(QuestionServiceTest, ReviewQuestionsLeadAndAreAtMostThree)
{
    // Review questions are interactive and every difficulty is equal, so the
    // later steps leave the order as the review picks left it.
    ordered_json bank = idRange(1, 30);
    const qint64 reviewIds[] = {7, 12, 18, 25};
    for (qint64 id : reviewIds)
        bank[size_t(id - 1)]["type"] = "rank";
    bank[size_t(12 - 1)]["category"] = "dairy"; // review id of another category
    setAsset(bank);
    for (quint32 seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        {
            auto s = service(seed);
            // Of the five ids, 99 is not in the bank and 12 is dairy, which leaves three to lead.
            // The other seven places are filled from the rest of the pool.
            const auto quiz = waitForTask(s->getQuestions(QStringLiteral("plants"), 10, {25, 12, 99, 18, 7}));
            ASSERT_EQ(quiz.size(), 10);
            // Pool order, not the order of the ids; the other category's id is ignored.
            EXPECT_EQ(idsOf(quiz).mid(0, 3), QList<qint64>({7, 18, 25}));
        }
        {
            auto s = service(seed);
            // The requested count also limits the review picks: 7 and 18 fill the quiz and 25 is
            // left out.
            const auto quiz = waitForTask(s->getQuestions(QStringLiteral("plants"), 2, {25, 18, 7}));
            EXPECT_EQ(idsOf(quiz), QList<qint64>({7, 18}));
        }
    }
}

// Of the review ids, 5 was seen itself and 10 shares its fact with the seen question 9, so 20 is
// the only one left to lead.
TEST_F(QuestionServiceTest, AReviewQuestionSeenInThisRunDoesNotLead)
{
    // With every question interactive, the variety step has nothing to swap and can't disturb the
    // first place.
    ordered_json bank = idRange(1, 30, {{"type", "rank"}});
    bank[size_t(9 - 1)]["fact_id"] = "shared";
    bank[size_t(10 - 1)]["fact_id"] = "shared";
    setAsset(bank);
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // Recent ids are stored, so without a new store earlier seeds would make more and more
        // questions stale and change the ranking.
        preferences = PreferencesStore::inMemory();
        auto s = service(seed);
        waitForTask(s->markAsSeen({5, 9}));
        const auto quiz = waitForTask(s->getQuestions(QStringLiteral("plants"), 6, {5, 10, 20}));
        ASSERT_EQ(quiz.size(), 6);
        EXPECT_EQ(quiz.first()->id, 20);
        // Fresh questions outrank the seen ones and the one sharing their fact.
        for (qint64 stale : {5, 9, 10}) {
            EXPECT_FALSE(idsOf(quiz).contains(stale));
        }
    }
}

TEST_F(QuestionServiceTest, FreshQuestionsStandBeforeRecentAndSeenOnes)
{
    // 70 fresh questions fill the first 60 candidates, so the others never compete.
    ordered_json bank = idRange(1, 80);
    setAsset(bank);
    for (quint32 seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        preferences = PreferencesStore::inMemory();
        // The stored ids must be there before the service first uses its recent list, because it
        // reads them once and then extends its own copy.
        preferences->setStringList(QStringLiteral("recent_question_ids"), {"71", "72", "73", "74", "75"});
        auto s = service(seed);
        // Seen: 76..80; recent: 71..75.
        waitForTask(s->markAsSeen({76, 77, 78, 79, 80}));
        const auto quiz = waitForTask(s->getQuestions(QStringLiteral("plants"), 10));
        ASSERT_EQ(quiz.size(), 10);
        for (const auto &q : quiz) {
            EXPECT_LE(q->id, 70);
        }
    }
}

TEST_F(QuestionServiceTest, SeenQuestionsStillServeWhenNothingElseFits)
{
    // Every fresh question tests one fact, so after the first pick only the
    // seen question beyond the first 60 candidates can follow.
    ordered_json bank = idRange(1, 70, {{"fact_id", "one"}});
    bank.push_back(questionJson(71));
    setAsset(bank);
    for (quint32 seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        auto s = service(seed);
        waitForTask(s->markAsSeen({71}));
        const auto quiz = waitForTask(s->getQuestions(QStringLiteral("plants"), 3));
        // Three were asked for, but after one question on the shared fact and then 71, nothing is
        // left that tests a new fact. The no-repeat rule wins over the requested size.
        ASSERT_EQ(quiz.size(), 2);
        EXPECT_LE(quiz[0]->id, 70);
        EXPECT_EQ(quiz[1]->id, 71);
    }
}

TEST_F(QuestionServiceTest, InteractiveQuestionsAreSwappedInButNeverFirst)
{
    // The interactive questions were seen, so only the variety step brings them in.
    ordered_json bank = idRange(1, 70);
    // Odd ids become sliders and even ones matches, three of each, so the step has two interactive
    // kinds to choose from.
    for (qint64 id = 71; id <= 76; ++id)
        bank.push_back(questionJson(id, {{"type", id % 2 ? "slider" : "match"}}));
    setAsset(bank);
    // The wanted number of interactive questions rises from one to two at a count of ten; nine
    // lies just below that edge.
    for (const int count : {9, 10, 12}) {
        for (quint32 seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "count " << count << " seed " << seed);
            auto s = service(seed);
            waitForTask(s->markAsSeen({71, 72, 73, 74, 75, 76}));
            const auto quiz = waitForTask(s->getQuestions(QStringLiteral("plants"), count));
            ASSERT_EQ(quiz.size(), count);
            const auto interactive =
                std::count_if(quiz.begin(), quiz.end(), [](const QuestionPtr &q) { return q->isInteractive(); });
            // Exactly the wanted number, not merely at least: the step stops swapping once it is
            // reached.
            EXPECT_EQ(interactive, count < 10 ? 1 : 2);
            EXPECT_FALSE(quiz.first()->isInteractive());
            EXPECT_FALSE(anySharedFact(quiz));
        }
    }
}

TEST_F(QuestionServiceTest, ResultsCarryShuffledOptions)
{
    // Index 4 points at "e", which stays the right answer wherever the shuffle puts it.
    setAsset(idRange(1, 3, {{"options", {"a", "b", "c", "d", "e", "f"}}, {"correct_index", 4}}));
    QSet<QString> firstOptions;
    for (quint32 seed = 1; seed <= 20; ++seed) {
        auto s = service(seed);
        for (const auto &q : waitForTask(s->getQuestions(QStringLiteral("plants"), 3))) {
            // The index must move along with its option. Shuffling the texts alone would leave it
            // pointing at a wrong answer.
            EXPECT_EQ(q->options.at(qsizetype(q->correctIndex)), QStringLiteral("e"));
            firstOptions.insert(q->options.first());
        }
    }
    // Sixty served questions that all began with the same option would mean that nothing was
    // shuffled.
    EXPECT_GT(firstOptions.size(), 1);
}

// --- the first quiz -----------------------------------------------------------

TEST_F(QuestionServiceTest, FirstQuizFallsBackWhenStarterQuestionsAreMissing)
{
    // Either shortage causes the fallback. The first bank has six starter questions but no opener;
    // the second has openers but four starter questions in all, one fewer than the five needed.
    // The remaining ids fill the bank so that a quiz of five is still possible.
    struct Case {
        QList<qint64> bankIds;
        const char *diagnostic;
    };
    const Case cases[] = {
        {{15, 96, 104, 177, 251, 470, 1, 2}, "first_session_question_ids drift: q1Pool=0 widerPool=6 expected=5"},
        {{2103, 9, 15, 96, 1, 2, 3, 4}, "first_session_question_ids drift: q1Pool=2 widerPool=4 expected=5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.diagnostic);
        ordered_json bank = ordered_json::array();
        for (qint64 id : c.bankIds)
            bank.push_back(questionJson(id));
        setAsset(bank);
        // The recent ids are compared with this quiz alone below, so those left by the previous
        // case must be gone.
        preferences = PreferencesStore::inMemory();
        auto s = service();
        QStringList reports;
        // Error and reason go into one flat list, so matching exactly two entries also shows that
        // a single report was made.
        s->diagnosticsReporter = [&](const QString &error, const QString &reason) { reports << error << reason; };
        const auto quiz = waitForTask(s->pickFirstQuizQuestions());
        EXPECT_EQ(reports, QStringList({QString::fromLatin1(c.diagnostic),
                                        QStringLiteral("first-session question drift; fell back to standard pacing")}));
        ASSERT_EQ(quiz.size(), 5);
        const auto ids = idsOf(quiz);
        EXPECT_EQ(s->seenThisSession(), QSet<qint64>(ids.begin(), ids.end()));
        // The list comparison includes order: ids are recorded in the order the quiz presents
        // them.
        EXPECT_EQ(*s->recentIds(), ids);
    }
}

// Ids 1 to 6 include no opener, so the fallback runs and calls the reporter. Its exception must
// not reach the caller or cost the user the quiz.
TEST_F(QuestionServiceTest, FirstQuizFallbackSurvivesAFailingReporter)
{
    setAsset(idRange(1, 6));
    auto s = service();
    s->diagnosticsReporter = [](const QString &, const QString &) { throw std::runtime_error("no reporter"); };
    EXPECT_EQ(waitForTask(s->pickFirstQuizQuestions()).size(), 5);
}

// 2103 is the only opener here, so it is first for each seed. As it is mcq, the three middle
// places go to the other kinds in some order, and 15 or 96 is left to close.
TEST_F(QuestionServiceTest, FirstQuizOpensWithAnOpenerAndSpreadsKinds)
{
    setAsset(arrayOf({questionJson(2103), questionJson(15), questionJson(96), questionJson(104, {{"type", "binary"}}),
                      questionJson(177, {{"type", "rank"}}), questionJson(251, {{"type", "slider"}})}));
    for (quint32 seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        preferences = PreferencesStore::inMemory();
        auto s = service(seed);
        const auto quiz = waitForTask(s->pickFirstQuizQuestions());
        ASSERT_EQ(quiz.size(), 5);
        EXPECT_EQ(quiz[0]->id, 2103);
        QSet<QuestionType> middle;
        for (int i = 1; i <= 3; ++i)
            middle.insert(quiz[i]->type);
        EXPECT_EQ(middle, QSet<QuestionType>({QuestionType::binary, QuestionType::rank, QuestionType::slider}));
        EXPECT_EQ(quiz[4]->type, QuestionType::mcq);
        const auto ids = idsOf(quiz);
        EXPECT_EQ(s->seenThisSession(), QSet<qint64>(ids.begin(), ids.end()));
        EXPECT_EQ(*s->recentIds(), ids);
    }
}

// The bank repeats id 2103 to check that a duplicate is not served again after the opener. With a
// normal quiz the shared fact would allow one question; here five are still expected.
TEST_F(QuestionServiceTest, FirstQuizAvoidsRepeatingTheLastKindAndTheOpener)
{
    // Two openers; every other starter question shares one fact, which the first quiz ignores.
    setAsset(arrayOf({questionJson(2103, {{"fact_id", "f"}}), questionJson(2106, {{"fact_id", "f"}}),
                      questionJson(15, {{"type", "binary"}, {"fact_id", "f"}}),
                      questionJson(96, {{"type", "binary"}, {"fact_id", "f"}}),
                      questionJson(104, {{"type", "rank"}, {"fact_id", "f"}}),
                      questionJson(177, {{"type", "rank"}, {"fact_id", "f"}}), questionJson(2103)}));
    QSet<qint64> openers;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        auto s = service(seed);
        const auto quiz = waitForTask(s->pickFirstQuizQuestions());
        ASSERT_EQ(quiz.size(), 5);
        openers.insert(quiz[0]->id);
        const auto ids = idsOf(quiz);
        // Five distinct ids in five places rule out a second 2103, even though the bank holds two
        // copies.
        EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), 5);
        // Neighbours must differ in kind, for example mcq, binary, rank, binary, rank. A kind may
        // come back later, as the bank has just three.
        for (int i = 1; i < 5; ++i) {
            EXPECT_NE(quiz[i]->type, quiz[i - 1]->type);
        }
    }
    // Over sixty seeds both openers must turn up and nothing else may, so the choice is random but
    // stays within the opener pool.
    EXPECT_EQ(openers, QSet<qint64>({2103, 2106}));
}
