/*
 * Checks that facts and their practice questions can be read straight from bundled assets kept in
 * memory. The fixture holds the facts, the sources and the question bank as editable JSON, and
 * assets() writes their present state into a new store, so a test has to change them before it
 * calls assets() or practice(). Successful loads are awaited and inspected; failing ones are
 * turned into text and compared with the message meant for the user. No release is involved, so
 * catalogs and practices are expected to come back without a release version.
 */
#include "services/learning/bundled_fact_library.h"

#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include "support/learning_release_fixture.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

#include <exception>

namespace {

// Waits for the task and reduces its outcome to one text. An exception other than AppError gets a
// prefix and success gives "no failure", so neither can pass for an expected message.
template<typename T>
QString failureText(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const AppError &e) {
        return e.userMessage();
    } catch (const std::exception &e) {
        return QStringLiteral("unexpected failure: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("no failure");
}

// The preview assets: fact "b12" reviewed at revision 1 and a draft at
// revision 2 (questions 1 and 2), and fact "iron" (questions 3 and 4).
class BundledFactLibraryTest : public ::testing::Test {
public:
    BundledFactLibraryTest()
    {
        facts = { { "schema_version", 1 }, { "facts", OrderedJson::array() } };
        facts["facts"].push_back(LearningReleaseFixture::fact("b12", 1, { 1 }));
        // Links question 2 before question 1, the reverse of the bank, so a test can tell link
        // order from bank order.
        facts["facts"].push_back(LearningReleaseFixture::fact("b12", 2, { 2, 1 }, "draft"));
        facts["facts"].push_back(LearningReleaseFixture::fact("iron", 1, { 3, 4 }));
        sources = { { "src_a", LearningReleaseFixture::source("https://example.org/a", "Study A.") } };
        // Question 4 is left out although iron links it, which makes iron the case of a link
        // without a question.
        bank = OrderedJson::array({ questionJson(1), questionJson(2), questionJson(3) });
    }

    std::shared_ptr<AssetStore> assets()
    {
        // Each call builds a separate store, so a store handed out earlier keeps the text it was
        // given when the members change later.
        auto store = AssetStore::inMemory({});
        store->put(QStringLiteral("content/facts.json"), jsonBytes(facts));
        store->put(QStringLiteral("content/sources.json"), jsonBytes(sources));
        store->put(QStringLiteral("assets/questions.json"), jsonBytes(bank));
        store->put(QStringLiteral("content/catalog.json"), jsonBytes({ { "additions", OrderedJson::array() } }));
        return store;
    }

    // As a coroutine this keeps a reference to factId, not a copy. Callers that pass a temporary
    // must wait for the task within the same expression, as the tests here do.
    QCoro::Task<FactPractice> practice(const QString &factId, qint64 revision)
    {
        BundledFactPractice practice(assets(), preferences, clock, std::make_shared<SeededRandom>(1));
        co_return co_await practice.load(factId, revision);
    }

    OrderedJson facts;
    OrderedJson sources;
    OrderedJson bank;
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

} // namespace

TEST_F(BundledFactLibraryTest, LibraryReadsTheTwoAssetsAsACatalogWithoutRelease)
{
    const FactCatalog catalog = waitForTask(BundledFactLibrary(assets()).load());
    EXPECT_FALSE(catalog.releaseVersion());
    EXPECT_FALSE(catalog.publishedOn());
    EXPECT_TRUE(catalog.questionSnapshots().isEmpty());
    // Revisions count separately: b12 at 1, b12 at 2 and iron at 1 make three records.
    EXPECT_EQ(catalog.records().size(), 3);
    // The citation text is found in the sources document, not in the facts, so this shows that the
    // two were joined.
    EXPECT_EQ(catalog.records()[0].evidence[0].citation, QStringLiteral("Study A."));
}

TEST_F(BundledFactLibraryTest, LibraryFailures)
{
    struct Case {
        const char *name;
        std::function<void(BundledFactLibraryTest &)> change;
        QString text;
    };
    const Case cases[] = {
        { "facts not an object", [](BundledFactLibraryTest &t) { t.facts = OrderedJson::array(); },
            QStringLiteral("Fact library is unavailable.") },
        { "sources not an object", [](BundledFactLibraryTest &t) { t.sources = "src_a"; },
            QStringLiteral("Fact library is unavailable.") },
        { "catalogue refused", [](BundledFactLibraryTest &t) { t.facts["schema_version"] = 2; },
            QStringLiteral("Unsupported fact catalog version.") },
    };
    // The cases edit the fixture in place. Without these copies the broken facts of the first case
    // would still be there in the second and hide the error expected from the sources.
    const OrderedJson goodFacts = facts;
    const OrderedJson goodSources = sources;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        facts = goodFacts;
        sources = goodSources;
        c.change(*this);
        EXPECT_EQ(failureText(BundledFactLibrary(assets()).load()), c.text);
    }
    facts = goodFacts;
    sources = goodSources;

    auto broken = assets();
    // Overwrites the stored bytes directly, because the fixture members can hold only well-formed
    // JSON.
    broken->put(QStringLiteral("content/sources.json"), QByteArray("{\"src_a\": "));
    EXPECT_EQ(failureText(BundledFactLibrary(broken).load()),
        QStringLiteral("Asset is not valid JSON: content/sources.json"));
    // The facts are present and valid here, so the absent sources are what the message has to
    // name.
    auto missing = AssetStore::inMemory({ { QStringLiteral("content/facts.json"), jsonBytes(facts) } });
    EXPECT_EQ(failureText(BundledFactLibrary(missing).load()),
        QStringLiteral("Asset not found: content/sources.json"));
}

TEST_F(BundledFactLibraryTest, PracticeOfADraftRevisionDrawsFromTheQuestionBankInLinkOrder)
{
    const FactPractice draft = waitForTask(practice(QStringLiteral("b12"), 2));
    EXPECT_FALSE(draft.contentRelease);
    EXPECT_FALSE(draft.isOffline);
    // A draft can be practised from the bundled assets, and its state is passed on unchanged.
    EXPECT_EQ(draft.fact.state, FactReviewState::draft);
    ASSERT_EQ(draft.questions.size(), 2);
    EXPECT_EQ(draft.questions[0]->id, 2);
    EXPECT_EQ(draft.questions[1]->id, 1);
}

TEST_F(BundledFactLibraryTest, PracticeFailures)
{
    // Iron links questions 3 and 4 and the bank ends at 3. One missing question refuses the whole
    // practice instead of shortening it.
    EXPECT_EQ(failureText(practice(QStringLiteral("iron"), 1)), QStringLiteral("Linked questions are not available."));
    // A known fact at an unknown revision and an unknown fact give the same text.
    EXPECT_EQ(failureText(practice(QStringLiteral("iron"), 2)), QStringLiteral("This fact practice is not available."));
    EXPECT_EQ(failureText(practice(QStringLiteral("zinc"), 1)), QStringLiteral("This fact practice is not available."));

    // A fact that exists but links no questions is refused like one that does not exist.
    facts["facts"].push_back(LearningReleaseFixture::fact("calcium", 1, {}));
    EXPECT_EQ(
        failureText(practice(QStringLiteral("calcium"), 1)), QStringLiteral("This fact practice is not available."));

    // A second entry with id 1 and other wording leaves the link undecided, and the load fails
    // instead of picking one of the two.
    bank.push_back(questionJson(1, { { "question", "Question 1 again?" } }));
    EXPECT_EQ(failureText(practice(QStringLiteral("b12"), 1)), QStringLiteral("Linked question identity is ambiguous."));
}

TEST_F(BundledFactLibraryTest, PracticeUsesTheGivenCatalogLoader)
{
    int loads = 0;
    const FactCatalog catalog = waitForTask(BundledFactLibrary(assets()).load());
    // The captures live in the closure and not in the coroutine's frame, so the object holding the
    // loader has to outlive the load. The named local does.
    BundledFactPractice practice(assets(), preferences, clock, std::make_shared<SeededRandom>(1), [&loads, catalog]() -> QCoro::Task<FactCatalog> {
        ++loads;
        co_return catalog;
    });
    EXPECT_EQ(waitForTask(practice.load(QStringLiteral("b12"), 1)).questions.size(), 1);
    EXPECT_EQ(loads, 1);
}
