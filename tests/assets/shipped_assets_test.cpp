// The question bank, its dated additions and the bibliography exactly as they
// ship in the build's asset folder.
#include "models/quiz/question.h"
#include "screens/sources/sources_screen_state.h"
#include "services/content/question_service.h"
#include "services/content/refs_service.h"
#include "support/refs_service_probe.h"
#include "support/task_wait.h"
#include "services/storage/preferences_store.h"
#include "utils/clock.h"
#include "utils/random_source.h"
#include "services/storage/asset_store.h"
#include "utils/json_util.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const std::vector<qint64> kStarterReasons = {15, 96, 104, 177, 233, 251, 470, 2007, 2023, 2103,
                                             2106, 2107, 2108, 2111, 2114, 2115, 2116, 2118, 2121, 2122};
const std::vector<qint64> kStarterNutrition = {9, 11, 18, 21, 24, 42, 44, 48, 55, 57,
                                               82, 97, 386, 2105, 2109, 2110, 2112, 2113, 2117, 2119};
const std::vector<qint64> kOpeners = {2103, 2106, 2115, 2121, 233, 9, 42, 2105, 2112, 2119};
const std::vector<std::string> kCategories = {"nutrition", "environment", "ingredients", "supplements",
                                              "history", "origins", "people", "would_you_believe"};
const std::set<std::string> kShoppingTrainer = {"hidden_animal", "spot_the_animal", "plant_vs_animal", "nutrient_showdown"};

struct Shipped {
    std::string where;
    OrderedJson json;
    std::string kind;
};

// The same shape rules the question reader applies; a record that breaks one
// would be skipped by the app.
std::string readableKind(const OrderedJson &q, std::string &why)
{
    auto fail = [&](const std::string &reason) { why = reason; return std::string(); };
    if (!q.is_object())
        return fail("not an object");
    for (const char *key : {"type", "category", "subcategory", "question", "explanation", "data_source",
                            "primary_food", "fact_id", "rank_unit", "rank_by", "slider_unit"})
        if (q.contains(key) && !q[key].is_null() && !q[key].is_string())
            return fail(std::string(key) + " is not a text");
    for (const char *key : {"id", "correct_index", "difficulty", "fact_revision", "lie_index", "slider_min",
                            "slider_max", "slider_answer", "slider_step", "slider_tolerance"})
        if (q.contains(key) && !q[key].is_null() && !q[key].is_number())
            return fail(std::string(key) + " is not a number");
    for (const char *key : {"is_animal_correct", "rank_ascending"})
        if (q.contains(key) && !q[key].is_null() && !q[key].is_boolean())
            return fail(std::string(key) + " is not a boolean");
    for (const char *key : {"options", "source_ids", "statements"}) {
        if (!q.contains(key) || q[key].is_null())
            continue;
        if (!q[key].is_array())
            return fail(std::string(key) + " is not a list");
        for (const auto &e : q[key])
            if (!e.is_string())
                return fail(std::string(key) + " holds a non-text");
    }
    if (q.contains("related_question_ids"))
        for (const auto &e : q["related_question_ids"])
            if (!json_util::isInteger(e))
                return fail("related id is not an integer");
    if (q.contains("rank_items"))
        for (const auto &e : q["rank_items"])
            if (!e.is_object() || !e.contains("label") || !e["label"].is_string() || !e.contains("value") || !e["value"].is_number())
                return fail("bad rank item");
    if (q.contains("match_pairs"))
        for (const auto &e : q["match_pairs"])
            if (!e.is_object() || !e.contains("left") || !e["left"].is_string() || !e.contains("right") || !e["right"].is_string())
                return fail("bad match pair");
    if (!q.contains("id") || !json_util::isInteger(q["id"]) || q["id"].get<qint64>() <= 0)
        return fail("id is not a positive integer");
    if (q.value("question", std::string()).empty())
        return fail("empty question");
    const auto options = q.value("options", OrderedJson::array());
    std::string kind = q.value("type", options.size() == 2 ? std::string("binary") : std::string("mcq"));
    static const std::set<std::string> kinds = {"mcq", "binary", "rank", "slider", "match", "two_truths_lie"};
    if (!kinds.count(kind))
        return fail("unknown type " + kind);
    if ((kind == "mcq" || kind == "binary") && options.empty())
        return fail("no options");
    return kind;
}

OrderedJson loadJson(const AssetStore &assets, const QString &key)
{
    const auto bytes = assets.read(key);
    if (!bytes) {
        ADD_FAILURE() << "missing asset " << key.toStdString();
        return {};
    }
    auto json = json_util::tryParseOrdered(*bytes);
    if (!json)
        ADD_FAILURE() << key.toStdString() << " is not JSON";
    return json.value_or(OrderedJson());
}

class ShippedAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        assets = std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder());
        const OrderedJson asset = loadJson(*assets, QStringLiteral("assets/questions.json"));
        ASSERT_TRUE(asset.is_array());
        for (size_t i = 0; i < asset.size(); ++i)
            add("assets/questions.json[" + std::to_string(i) + "]", asset[i]);
        assetCount = bank.size();

        const OrderedJson catalog = loadJson(*assets, QStringLiteral("content/catalog.json"));
        ASSERT_TRUE(catalog.is_object() && catalog.contains("additions") && catalog["additions"].is_array());
        additions = catalog["additions"];
        static const QRegularExpression path(QStringLiteral("^content/additions/[0-9.]+\\.json$"));
        for (const auto &entry : additions) {
            const QString key = json_util::optQString(entry, "path").value_or(QString());
            ASSERT_TRUE(path.match(key).hasMatch()) << key.toStdString();
            const OrderedJson items = loadJson(*assets, key);
            ASSERT_TRUE(items.is_array()) << key.toStdString();
            for (size_t i = 0; i < items.size(); ++i)
                add(key.toStdString() + "[" + std::to_string(i) + "]", items[i]);
        }

        refs = std::make_unique<RefsService>(assets);
        waitForTask(refs->initialize());
    }
    static void TearDownTestSuite()
    {
        refs.reset();
        assets.reset();
    }

    static void add(const std::string &where, const OrderedJson &q)
    {
        std::string why;
        const std::string kind = readableKind(q, why);
        if (kind.empty())
            unreadable.push_back(where + ": " + why);
        else
            bank.push_back({where + " (id " + std::to_string(q["id"].get<qint64>()) + ")", q, kind});
    }

    static std::vector<const Shipped *> assetQuestions()
    {
        std::vector<const Shipped *> out;
        for (size_t i = 0; i < assetCount; ++i)
            out.push_back(&bank[i]);
        return out;
    }

    static inline std::vector<Shipped> bank;
    static inline std::vector<std::string> unreadable;
    static inline size_t assetCount = 0;
    static inline OrderedJson additions;
    static inline std::unique_ptr<RefsService> refs;
    // The folder the build ships beside app.so.
    static inline std::shared_ptr<AssetStore> assets;
};

TEST_F(ShippedAssets, EveryRecordIsReadable)
{
    for (const auto &line : unreadable)
        ADD_FAILURE() << line;
    EXPECT_GE(assetCount, 260u);
}

TEST_F(ShippedAssets, IdsAreUnique)
{
    std::map<qint64, std::string> seen;
    for (const auto &q : bank) {
        const auto [it, fresh] = seen.emplace(q.json["id"].get<qint64>(), q.where);
        EXPECT_TRUE(fresh) << q.where << " repeats " << it->second;
    }
}

TEST_F(ShippedAssets, StarterAndOpenerQuestionsExist)
{
    std::set<qint64> ids;
    for (const auto &q : bank)
        ids.insert(q.json["id"].get<qint64>());
    for (const auto *list : {&kStarterReasons, &kStarterNutrition, &kOpeners})
        for (qint64 id : *list) {
            EXPECT_TRUE(ids.count(id)) << "missing starter or opener id " << id;
        }
}

TEST_F(ShippedAssets, CategoriesAndModesHaveEnoughQuestions)
{
    std::map<std::string, int> perCategory;
    std::map<std::string, std::set<std::string>> kindsPerCategory;
    int shopping = 0;
    int twoOption = 0;
    for (const Shipped *q : assetQuestions()) {
        const std::string category = q->json.value("category", std::string());
        ++perCategory[category];
        kindsPerCategory[category].insert(q->kind);
        if (kShoppingTrainer.count(q->json.value("subcategory", std::string())))
            ++shopping;
        if (q->kind == "binary" || (q->kind == "mcq" && q->json["options"].size() == 2))
            ++twoOption;
    }
    for (const auto &category : kCategories) {
        EXPECT_GE(perCategory[category], 25) << category;
        for (const char *kind : {"rank", "slider", "match", "two_truths_lie"}) {
            EXPECT_TRUE(kindsPerCategory[category].count(kind)) << category << " has no " << kind;
        }
    }
    EXPECT_GE(shopping, 25);
    EXPECT_GE(twoOption, 60);
}

TEST_F(ShippedAssets, KindsCarryWhatTheirViewsNeed)
{
    for (const auto &q : bank) {
        const auto &j = q.json;
        if (q.kind == "mcq" || q.kind == "binary") {
            const auto index = j.value("correct_index", qint64(0));
            EXPECT_TRUE(index >= 0 && index < qint64(j["options"].size())) << q.where << ": correct index";
        }
        if (q.kind == "rank") {
            EXPECT_EQ(j.value("rank_items", OrderedJson::array()).size(), 4u) << q.where << ": rank items";
        }
        if (q.kind == "match") {
            EXPECT_EQ(j.value("match_pairs", OrderedJson::array()).size(), 4u) << q.where << ": match pairs";
        }
        if (q.kind == "two_truths_lie") {
            const auto statements = j.value("statements", OrderedJson::array()).size();
            EXPECT_EQ(statements, 3u) << q.where << ": statements";
            const auto lie = j.value("lie_index", qint64(-1));
            EXPECT_TRUE(lie >= 0 && lie < qint64(statements)) << q.where << ": lie index";
        }
        if (q.kind == "slider") {
            const double lo = j.value("slider_min", 0.0), hi = j.value("slider_max", 100.0), answer = j.value("slider_answer", 0.0);
            EXPECT_TRUE(lo < hi && lo <= answer && answer <= hi) << q.where << ": slider range";
        }
    }
}

TEST_F(ShippedAssets, EverySourceIdResolvesToAVerifiedReference)
{
    struct Record {
        qint64 id;
        QStringList sourceIds;
        QString dataSource;
    };
    ASSERT_FALSE(refs->references().empty());
    for (const auto &q : bank) {
        Record record{q.json["id"].get<qint64>(), {}, json_util::optQString(q.json, "data_source").value_or(QString())};
        for (const auto &id : q.json.value("source_ids", OrderedJson::array()))
            record.sourceIds.append(json_util::toQString(id.get<std::string>()));
        EXPECT_FALSE(record.sourceIds.isEmpty()) << q.where << ": no source ids";
        for (const QString &id : record.sourceIds) {
            EXPECT_TRUE(RefsServiceProbe::resolve(*refs, id)) << q.where << ": unresolved source id " << id.toStdString();
        }
        EXPECT_FALSE(refs->resolveFor(record).isEmpty()) << q.where << ": no verified reference";
    }
    std::set<qint64> ids;
    for (const auto &q : bank)
        ids.insert(q.json["id"].get<qint64>());
    for (auto it = refs->questionSources().cbegin(); it != refs->questionSources().cend(); ++it) {
        EXPECT_TRUE(ids.count(it.key().toLongLong())) << "source map names unknown question " << it.key().toStdString();
        for (const QString &id : it.value()) {
            EXPECT_TRUE(RefsServiceProbe::resolve(*refs, id)) << "source map entry " << it.key().toStdString() << " -> " << id.toStdString();
        }
    }
}

TEST_F(ShippedAssets, SomeAdditionIsAlreadyDue)
{
    EXPECT_GE(additions.size(), 2u);
    bool due = false;
    for (const auto &entry : additions) {
        const QDate date = QDate::fromString(json_util::optQString(entry, "introduced_on").value_or(QString()), Qt::ISODate);
        EXPECT_TRUE(date.isValid()) << entry.dump();
        due = due || (date.isValid() && date <= QDate::currentDate());
    }
    EXPECT_TRUE(due) << "no addition is due, so latest discoveries would be empty";
}

} // namespace

TEST_F(ShippedAssets, TheAppReadsEveryRecordAsShipped)
{
    for (const Shipped &s : bank) {
        const QuestionPtr question = Question::tryFromJson(s.json);
        ASSERT_TRUE(question) << s.where;
        EXPECT_EQ(question->id, s.json["id"].get<qint64>()) << s.where;
        EXPECT_EQ(question->typeName().toStdString(), s.kind) << s.where;
        if (question->lieIndex) {
            EXPECT_TRUE(question->statements && *question->lieIndex >= 0
                        && *question->lieIndex < question->statements->size()) << s.where;
        }
    }
}

TEST_F(ShippedAssets, TheQuestionBankServesEveryCategoryAndTheFirstQuiz)
{
    QuestionService service(assets, PreferencesStore::inMemory(), std::make_shared<FakeClock>(),
                            std::make_shared<SeededRandom>(11));
    const QList<QuestionPtr> loaded = waitForTask(service.loadQuestions());
    EXPECT_EQ(size_t(loaded.size()), bank.size()) << "the service dropped or duplicated records";

    const CategoryCounts counts = waitForTask(service.getCategoryCounts());
    for (const std::string &category : kCategories) {
        const QString key = QString::fromStdString(category);
        EXPECT_GE(categoryCountOf(counts, key), 25) << category;
        EXPECT_EQ(waitForTask(service.getQuestions(key, 10)).size(), 10) << category;
    }
    // The first quiz opens with a hand-picked question and draws the rest
    // from the starter collections; no fallback diagnostic may fire.
    QStringList diagnostics;
    service.diagnosticsReporter = [&diagnostics](const QString &error, const QString &) { diagnostics << error; };
    const QList<QuestionPtr> first = waitForTask(service.pickFirstQuizQuestions());
    ASSERT_EQ(first.size(), 5);
    EXPECT_TRUE(diagnostics.isEmpty()) << diagnostics.join(' ').toStdString();
    EXPECT_TRUE(std::find(kOpeners.begin(), kOpeners.end(), first.front()->id) != kOpeners.end());
    std::vector<qint64> starters = kStarterReasons;
    starters.insert(starters.end(), kStarterNutrition.begin(), kStarterNutrition.end());
    for (const QuestionPtr &q : first) {
        EXPECT_TRUE(std::find(starters.begin(), starters.end(), q->id) != starters.end()) << q->id;
    }
}

// Corrections from a review of the bank: each record must say what its
// sources support and cite a source that states it.
TEST_F(ShippedAssets, ReviewedFactsAreWordedAsTheSourcesSupport)
{
    std::map<qint64, const OrderedJson *> byId;
    for (const auto &q : bank)
        byId[q.json["id"].get<qint64>()] = &q.json;
    const auto text = [](const OrderedJson &q) {
        std::string all = q.value("question", std::string()) + "\n" + q.value("explanation", std::string());
        for (const char *key : {"options", "statements"})
            for (const auto &s : q.value(key, OrderedJson::array()))
                all += "\n" + s.get<std::string>();
        for (const auto &pair : q.value("match_pairs", OrderedJson::array()))
            all += "\n" + pair["left"].get<std::string>() + "\n" + pair["right"].get<std::string>();
        return all;
    };
    struct Case {
        qint64 id;
        std::vector<std::string> mustSay;
        std::vector<std::string> mustNotSay;
    };
    const Case cases[] = {
        {122, {"1964", "charitable company"}, {"registered charity in 1979", "registered as a charity in 1979"}},
        {235, {"1964", "charitable company"}, {"formalised"}},
        {1, {"richer source of complete protein"}, {"plant food that contains all nine"}},
        {24, {"negligible"}, {"made by animals", "free of dietary cholesterol", "contain no dietary cholesterol"}},
        {208, {"negligible"}, {"make no cholesterol", "found only in animal foods"}},
        {470, {"44%"}, {"About half", "about half"}},
        {69, {"whey", "buttermilk", "fish oil"}, {"plant-oil margarines are vegan"}},
        {86, {"bacteria"}, {"plant-based"}},
        {83, {"bacterial fermentation"}, {"Plant-based"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(byId.count(c.id)) << c.id;
        const std::string all = text(*byId[c.id]);
        for (const auto &s : c.mustSay)
            EXPECT_NE(all.find(s), std::string::npos) << c.id << " should say " << s;
        for (const auto &s : c.mustNotSay)
            EXPECT_EQ(all.find(s), std::string::npos) << c.id << " still says " << s;
    }
    // Question 235 has one defensible answer: False.
    EXPECT_EQ((*byId[235])["options"][(*byId[235])["correct_index"].get<size_t>()], "False");

    // Facts about what an ingredient is made of, or where an additive or
    // milk comes from, do not rest on a source that does not state them.
    struct Miscited {
        std::vector<qint64> ids;
        QString source;
    };
    const Miscited miscited[] = {
        {{64, 66, 67, 68, 69, 71, 72, 73, 76, 77, 79, 85, 87, 91, 162, 164, 229}, QStringLiteral("usda_fdc")},
        {{74, 78, 83, 86, 89, 249, 3004, 3012}, QStringLiteral("fsa_additives")},
        {{200}, QStringLiteral("gerber_2013")},
    };
    for (const Miscited &m : miscited) {
        for (qint64 id : m.ids) {
            ASSERT_TRUE(byId.count(id)) << id;
            for (const auto &source : byId[id]->value("source_ids", OrderedJson::array()))
                EXPECT_NE(json_util::toQString(source.get<std::string>()), m.source) << id << " cites " << m.source.toStdString();
            EXPECT_FALSE(refs->questionSources().value(QString::number(id)).contains(m.source))
                << "source map still gives " << id << " " << m.source.toStdString();
            const QString first = json_util::toQString(byId[id]->value("source_ids", OrderedJson::array())[0].get<std::string>());
            const auto resolved = RefsServiceProbe::resolve(*refs, first);
            ASSERT_TRUE(resolved) << id;
            const auto reference = RefsServiceProbe::entryToReference(*refs, *resolved);
            ASSERT_TRUE(reference) << id;
            EXPECT_EQ(reference->label.toStdString(), byId[id]->value("data_source", std::string()))
                << id << ": data_source names another work";
        }
    }
}

TEST_F(ShippedAssets, EveryReferencePointsAtTheWorkItself)
{
    const OrderedJson references = loadJson(*assets, QStringLiteral("assets/references.json"));
    ASSERT_TRUE(references.is_object());
    for (const auto &[key, entry] : references.items()) {
        const std::string url = entry.value("url", std::string());
        EXPECT_EQ(url.find("/author/"), std::string::npos) << key << " points at an author listing";
        EXPECT_EQ(url.find("/ebooks/author"), std::string::npos) << key;
    }
}

// The "Sources" page as the shipped bibliography makes it: no publication
// line says a name twice (an organisation that is its own publisher stands
// once), and every title starts with a capital letter, unless it starts
// with a lower-case name particle ("al-").
TEST_F(ShippedAssets, TheSourcesPageNamesEachPartOnceAndCapitalisesTitles)
{
    const OrderedJson references = loadJson(*assets, QStringLiteral("assets/references.json"));
    const SourcesBibliography bibliography = SourcesBibliography::group(references, QStringLiteral("https://doi.org"));
    ASSERT_GT(bibliography.total, 50);
    int entries = 0;
    for (const SourcesEntryRow &row : bibliography.rows) {
        if (row.header)
            continue;
        ++entries;
        const QStringList parts = row.subtitle.split(QStringLiteral(" · "));
        EXPECT_EQ(QSet<QString>(parts.begin(), parts.end()).size(), parts.size())
            << row.entryId.toStdString() << ": " << row.subtitle.toStdString();
        ASSERT_FALSE(row.title.isEmpty()) << row.entryId.toStdString();
        EXPECT_TRUE(row.title.front().isUpper() || row.title.startsWith(QStringLiteral("al-")))
            << row.entryId.toStdString() << ": " << row.title.toStdString();
    }
    EXPECT_EQ(entries, bibliography.total);
}
