#include "services/content/refs_service.h"

#include "support/refs_service_probe.h"
#include "support/task_wait.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

// The three members of a question record that source lookup reads.
struct Record {
    qint64 id = 1;
    QStringList sourceIds;
    QString dataSource;
};

const char *kBibliography = R"({
  "paper": {"label": "A Paper", "doi": "10.1000/xyz", "url": "https://example.org/ignored", "verify": true},
  "page": {"label": "A Page", "doi": "", "url": "https://example.org/page", "verify": true},
  "empty_url": {"label": "Empty Url", "url": "", "archive_url": "https://archive.example/x", "verify": true},
  "archived": {"label": "Archived", "archive_url": "https://archive.example/y", "verify": true},
  "bare": {"verify": true},
  "unchecked": {"label": "Unchecked", "url": "https://example.org/u", "verify": false},
  "text_true": {"label": "Text True", "url": "https://example.org/t", "verify": "true"},
  "bad_url": {"label": "Bad Url", "url": 7, "verify": true},
  "bad_strength": {"label": "Bad Strength", "strength": 1, "verify": true},
  "alias_one": {"_alias_of": "paper"},
  "alias_two": {"_alias_of": "alias_one"},
  "loop_a": {"_alias_of": "loop_b"},
  "loop_b": {"_alias_of": "loop_a"},
  "not_an_object": "paper",
  "first_same": {"label": "Same Label", "url": "https://example.org/1", "verify": true},
  "second_same": {"label": "SAME label", "url": "https://example.org/2", "verify": true}
})";

const char *kSourceMap = R"({"5": ["page"], "6": ["nowhere"]})";

std::shared_ptr<AssetStore> store(const char *bibliography, const char *sourceMap)
{
    QHash<QString, QByteArray> files;
    if (bibliography)
        files.insert(QStringLiteral("assets/references.json"), bibliography);
    if (sourceMap)
        files.insert(QStringLiteral("assets/source_id_map.json"), sourceMap);
    return AssetStore::inMemory(files);
}

std::unique_ptr<RefsService> loaded(const char *bibliography = kBibliography, const char *sourceMap = kSourceMap)
{
    auto service = std::make_unique<RefsService>(store(bibliography, sourceMap), QStringLiteral("https://doi.test/"));
    waitForTask(service->initialize());
    return service;
}

QStringList labels(const QList<Reference> &refs)
{
    QStringList out;
    for (const auto &r : refs)
        out.append(r.label);
    return out;
}

struct ResolveCase {
    const char *name;
    Record record;
    QStringList expected;
};

TEST(RefsService, ResolvesCandidatesInOrder)
{
    const ResolveCase cases[] = {
        {"own ids in order", {1, {"page", "paper"}, {}}, {"A Page", "A Paper"}},
        {"own ids never fall back, even when none resolves", {5, {"missing"}, "A Paper"}, {}},
        {"map by question id", {5, {}, "A Paper"}, {"A Page"}},
        {"map entry that resolves nowhere does not fall back", {6, {}, "A Paper"}, {}},
        {"label index when no ids", {99, {}, "a paper"}, {"A Paper"}},
        {"data source in capitals", {99, {}, "A PAPER"}, {"A Paper"}},
        {"unknown data source", {99, {}, "Nothing Like It"}, {}},
        {"later label of the same lower case wins", {99, {}, "same label"}, {"SAME label"}},
        {"alias chain reaches its entry", {1, {"alias_two"}, {}}, {"A Paper"}},
        {"aliases of one entry cite it once", {1, {"alias_one", "paper", "alias_two"}, {}}, {"A Paper"}},
        {"alias cycle", {1, {"loop_a", "loop_b"}, {}}, {}},
        {"unverified and text-true entries", {1, {"unchecked", "text_true", "page"}, {}}, {"A Page"}},
        {"non-text url or strength", {1, {"bad_url", "bad_strength"}, {}}, {}},
        {"entry that is not an object", {1, {"not_an_object"}, {}}, {}},
        {"no label shows the id", {1, {"bare"}, {}}, {"bare"}},
    };
    const auto service = loaded();
    for (const auto &c : cases) {
        EXPECT_EQ(labels(service->resolveFor(c.record)), c.expected) << c.name;
    }
}

TEST(RefsService, ChoosesTheLink)
{
    struct LinkCase {
        const char *id;
        std::optional<QString> url;
    };
    const LinkCase cases[] = {
        {"paper", QStringLiteral("https://doi.test/10.1000/xyz")},
        {"page", QStringLiteral("https://example.org/page")},
        {"empty_url", QStringLiteral("")},
        {"archived", QStringLiteral("https://archive.example/y")},
        {"bare", std::nullopt},
    };
    const auto service = loaded();
    for (const auto &c : cases) {
        const auto ref = RefsServiceProbe::entryToReference(*service, QString::fromLatin1(c.id));
        ASSERT_TRUE(ref) << c.id;
        EXPECT_EQ(ref->url, c.url) << c.id;
    }
    // A resolver written without its closing slash gives the same address.
    auto bare = std::make_unique<RefsService>(store(kBibliography, kSourceMap), QStringLiteral("https://doi.test"));
    waitForTask(bare->initialize());
    EXPECT_EQ(RefsServiceProbe::entryToReference(*bare, QStringLiteral("paper"))->url,
              QStringLiteral("https://doi.test/10.1000/xyz"));
}

TEST(RefsService, ResolveFollowsAliasesAndStopsAtCycles)
{
    const auto service = loaded();
    EXPECT_EQ(RefsServiceProbe::resolve(*service, QStringLiteral("alias_two")), QStringLiteral("paper"));
    EXPECT_EQ(RefsServiceProbe::resolve(*service, QStringLiteral("loop_a")), std::nullopt);
    EXPECT_EQ(RefsServiceProbe::resolve(*service, QStringLiteral("missing")), std::nullopt);
    QSet<QString> seen{QStringLiteral("paper")};
    EXPECT_EQ(RefsServiceProbe::resolve(*service, QStringLiteral("alias_one"), &seen), std::nullopt);
}

TEST(RefsService, NothingBeforeLoading)
{
    RefsService service(store(kBibliography, kSourceMap));
    EXPECT_FALSE(service.loaded());
    EXPECT_TRUE(service.resolveFor(Record{1, {"page"}, {}}).isEmpty());
}

TEST(RefsService, BrokenBibliographyLeavesItLoadedAndEmpty)
{
    const char *broken[] = {nullptr, "not json", "[1, 2]", "\"text\""};
    for (const char *bibliography : broken) {
        const auto service = loaded(bibliography, kSourceMap);
        EXPECT_TRUE(service->loaded());
        EXPECT_TRUE(service->references().empty());
        EXPECT_TRUE(service->questionSources().isEmpty());
        EXPECT_TRUE(service->labelIndex().isEmpty());
        EXPECT_TRUE(service->resolveFor(Record{5, {}, "A Paper"}).isEmpty());
    }
}

TEST(RefsService, BrokenSourceMapOnlyDisablesLookupById)
{
    const char *broken[] = {nullptr, "{", "[]", R"({"5": "page"})", R"({"5": ["page", 3]})", R"({"5": ["page"], "6": null})"};
    for (const char *sourceMap : broken) {
        const auto service = loaded(kBibliography, sourceMap);
        EXPECT_TRUE(service->questionSources().isEmpty());
        EXPECT_TRUE(service->resolveFor(Record{5, {}, {}}).isEmpty());
        EXPECT_EQ(labels(service->resolveFor(Record{5, {}, "a page"})), QStringList{"A Page"});
        EXPECT_EQ(labels(service->resolveFor(Record{5, {"paper"}, {}})), QStringList{"A Paper"});
    }
}

TEST(RefsService, LoadsOnlyOnce)
{
    auto assets = store(nullptr, nullptr);
    RefsService service(assets);
    waitForTask(service.initialize());
    assets->put(QStringLiteral("assets/references.json"), kBibliography);
    waitForTask(service.initialize());
    EXPECT_TRUE(service.loaded());
    EXPECT_TRUE(service.references().empty());
    EXPECT_TRUE(service.resolveFor(Record{1, {"page"}, {}}).isEmpty());
}

} // namespace
