// Loading a large question bank and assembling quizzes from it.
//
// The bank: an asset of 5,000 questions plus a synced bundle of 5,000
// questions that republishes them with introduced-on dates, so every record
// is read twice and the bank holds 5,000 questions; a second form holds half
// as many in the asset and half new ones in the bundle. Each load is set
// against nlohmann_json parsing the same two texts.
#include "services/content/question_service.h"
#include "services/storage/asset_store.h"
#include "utils/clock.h"
#include "services/storage/preferences_store.h"
#include "utils/random_source.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <malloc.h>
#include <random>

using ordered_json = OrderedJson;

namespace {

constexpr int kQuestions = 5000;

std::string words(std::mt19937 &random, int count)
{
    static const char *vocabulary[] = {"oat", "lentil", "protein", "calcium", "iron", "tofu", "milk", "cheese",
                                       "farm", "water", "carbon", "soy", "bean", "vitamin", "almond", "egg",
                                       "plant", "animal", "fibre", "omega"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += vocabulary[random() % 20];
    }
    return text;
}

ordered_json benchQuestion(int id, std::mt19937 &random)
{
    static const char *categories[] = {"nutrition", "planet", "animals", "history", "myths", "cooking", "health", "labels"};
    static const char *kinds[] = {"mcq", "mcq", "mcq", "binary", "binary", "rank", "slider", "match", "two_truths_lie"};
    const char *kind = kinds[random() % 9];
    ordered_json q = {
        {"id", id},
        {"category", categories[random() % 8]},
        {"subcategory", "sub_" + std::to_string(random() % 30)},
        {"question", words(random, 14) + "?"},
        {"type", kind},
        {"options", {words(random, 3), words(random, 3), words(random, 2), words(random, 3)}},
        {"correct_index", random() % 4},
        {"explanation", words(random, 40) + "."},
        {"data_source", words(random, 5)},
        {"source_ids", {"src_" + std::to_string(random() % 900), "src_" + std::to_string(random() % 900)}},
        {"difficulty", 1 + random() % 5},
        {"is_animal_correct", random() % 2 == 0},
    };
    if (std::string(kind) == "binary")
        q["options"] = {"Plant", "Animal"};
    if (random() % 3 == 0)
        q["fact_id"] = "fact_" + std::to_string(random() % 1500);
    if (random() % 4 == 0)
        q["related_question_ids"] = {1 + random() % kQuestions, 1 + random() % kQuestions};
    if (random() % 5 == 0)
        q["primary_food"] = words(random, 1);
    if (std::string(kind) == "rank") {
        q["rank_items"] = ordered_json::array();
        for (int i = 0; i < 4; ++i)
            q["rank_items"].push_back({{"label", words(random, 2)}, {"value", double(random() % 1000) / 10.0}});
        q["rank_ascending"] = true;
        q["rank_unit"] = "g";
    } else if (std::string(kind) == "slider") {
        q["slider_min"] = 0;
        q["slider_max"] = 100;
        q["slider_answer"] = 42.5;
        q["slider_step"] = 0.5;
        q["slider_unit"] = "%";
    } else if (std::string(kind) == "match") {
        q["match_pairs"] = ordered_json::array();
        for (int i = 0; i < 4; ++i)
            q["match_pairs"].push_back({{"left", words(random, 2)}, {"right", words(random, 2)}});
    } else if (std::string(kind) == "two_truths_lie") {
        q["statements"] = {words(random, 8), words(random, 8), words(random, 8)};
        q["lie_index"] = random() % 3;
    }
    return q;
}

struct Texts {
    QByteArray asset;
    QByteArray bundle;
};

// Variant 0: an asset of 5,000 and a bundle republishing all of them.
// Variant 1: an asset of 2,500 and a bundle of 5,000: those 2,500 again and 2,500 new.
const Texts &texts(int variant = 0)
{
    static const Texts made[2] = {
        [] {
            std::mt19937 random(2024);
            ordered_json asset = ordered_json::array();
            ordered_json bundle = ordered_json::array();
            for (int id = 1; id <= kQuestions; ++id) {
                ordered_json q = benchQuestion(id, random);
                asset.push_back(q);
                q["introduced_on"] = "2025-0" + std::to_string(1 + id % 9) + "-1" + std::to_string(id % 10);
                bundle.push_back(std::move(q));
            }
            return Texts {QByteArray::fromStdString(asset.dump()), QByteArray::fromStdString(bundle.dump())};
        }(),
        [] {
            std::mt19937 random(2025);
            ordered_json asset = ordered_json::array();
            ordered_json bundle = ordered_json::array();
            for (int id = 1; id <= kQuestions; ++id) {
                ordered_json q = benchQuestion(id, random);
                if (id <= kQuestions / 2)
                    asset.push_back(q);
                q["introduced_on"] = "2025-0" + std::to_string(1 + id % 9) + "-1" + std::to_string(id % 10);
                bundle.push_back(std::move(q));
            }
            return Texts {QByteArray::fromStdString(asset.dump()), QByteArray::fromStdString(bundle.dump())};
        }(),
    };
    return made[variant];
}

std::unique_ptr<QuestionService> makeService(int variant = 0)
{
    auto assets = AssetStore::inMemory({{QStringLiteral("assets/questions.json"), texts(variant).asset}});
    auto service = std::make_unique<QuestionService>(assets, PreferencesStore::inMemory(), Clock::system(),
                                                     std::make_shared<SeededRandom>(99));
    const QByteArray bundle = texts(variant).bundle;
    service->cachedBundleReader = [bundle]() -> QCoro::Task<std::optional<QByteArray>> {
        co_return std::optional<QByteArray>(bundle);
    };
    return service;
}

// The load against nlohmann_json parsing the same two texts, timed in turns
// so that a busy machine slows both alike; "x_json" and "x_ordered" are the
// ratios of the load's time to the two parses' times.
void loadBank(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const int variant = int(state.range(0));
    const Texts &t = texts(variant);
    double loadSeconds = 0, jsonSeconds = 0, orderedSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            auto a = nlohmann::json::parse(t.asset.constData(), t.asset.constData() + t.asset.size());
            auto b = nlohmann::json::parse(t.bundle.constData(), t.bundle.constData() + t.bundle.size());
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
        }
        const auto t1 = Clock::now();
        {
            auto a = ordered_json::parse(t.asset.constData(), t.asset.constData() + t.asset.size());
            auto b = ordered_json::parse(t.bundle.constData(), t.bundle.constData() + t.bundle.size());
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
        }
        const auto t2 = Clock::now();
        {
            auto service = makeService(variant);
            const auto bank = QCoro::waitFor(service->loadQuestions());
            if (bank.size() != kQuestions)
                state.SkipWithError("unexpected bank size");
            benchmark::DoNotOptimize(bank);
        }
        const auto t3 = Clock::now();
        const double load = std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(load);
        loadSeconds += load;
        jsonSeconds += std::chrono::duration<double>(t1 - t0).count();
        orderedSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["x_json"] = loadSeconds / jsonSeconds;
    state.counters["x_ordered"] = loadSeconds / orderedSeconds;
    state.counters["parse_ms"] = 1000 * jsonSeconds / double(state.iterations());
    state.SetLabel(variant == 0 ? "asset 5000 + bundle 5000 republished" : "asset 2500 + bundle 5000 (2500 new)");
}
BENCHMARK(loadBank)->Arg(0)->Arg(1)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

// Heap held by a loaded bank, and the highest resident size while loading it
// over the size before, each per 1,000 questions of the bank. The bound of a
// synced bundle (ContentSyncOptions::maxBundleQuestions) times these is what
// a bank can cost at most.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

void bankMemory(benchmark::State &state)
{
    const int variant = int(state.range(0));
    double heldKiB = 0, peakKiB = 0;
    for (auto _ : state) {
        auto service = makeService(variant);
        malloc_trim(0);
        // Resets the peak resident size to the current one.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long rssBefore = statusKiB("VmRSS:");
        const std::size_t before = heapInUse();
        const auto bank = QCoro::waitFor(service->loadQuestions());
        const std::size_t after = heapInUse();
        const long peak = statusKiB("VmHWM:");
        if (bank.size() != kQuestions)
            state.SkipWithError("unexpected bank size");
        heldKiB += double(after - before) / 1024.0;
        peakKiB += double(peak - rssBefore);
    }
    const double perThousand = 1000.0 / kQuestions / double(state.iterations());
    state.counters["held_KiB_per_1000"] = heldKiB * perThousand;
    state.counters["peak_KiB_per_1000"] = peakKiB * perThousand;
    state.counters["text_KiB_per_1000"] = double(texts(variant).bundle.size()) / 1024.0 * 1000.0 / kQuestions;
    state.SetLabel(variant == 0 ? "asset 5000 + bundle 5000 republished" : "asset 2500 + bundle 5000 (2500 new)");
}
BENCHMARK(bankMemory)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// 1,000 quizzes of 10 from one service: each marks its picks as seen and
// recent, so later quizzes meet a growing seen set as in a long session.
void assembleQuiz(benchmark::State &state)
{
    auto service = makeService();
    QCoro::waitFor(service->loadQuestions());
    const QString key = state.range(0) == 0 ? QStringLiteral("all") : QStringLiteral("nutrition");
    for (auto _ : state) {
        const auto quiz = QCoro::waitFor(service->getQuestions(key, 10));
        if (quiz.size() != 10)
            state.SkipWithError("short quiz");
        benchmark::DoNotOptimize(quiz);
    }
    state.SetLabel(key.toStdString());
}
BENCHMARK(assembleQuiz)->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
