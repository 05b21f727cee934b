// The preferences store as it grows.
// - One flag write with a 16 MB learning release cached, against the same
//   write with nothing cached. Goal: within 1.2x (the cache lives in a file
//   of its own, so a flag write never rewrites it).
// - One write in a store of 100,000 keys (the whole file written and synced),
//   against one plain serialisation of the same map with nlohmann's json.
//   Goal: within 2x (a write is linear in the file).
#include "bench_support.h"

#include "services/learning/published_learning_service.h"
#include "services/storage/preferences_store.h"
#include "utils/json_util.h"

#include <QHash>
#include <QTemporaryDir>
#include <QVariant>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// About what a player's file holds besides caches.
void putEverydayKeys(PreferencesStore &store)
{
    store.batch([&] {
        for (int i = 0; i < 60; ++i)
            store.setString(QStringLiteral("setting_%1").arg(i), QStringLiteral("value of setting %1").arg(i));
        QStringList history;
        for (int i = 0; i < 50; ++i)
            history << QStringLiteral("{\"category\":\"nutrition\",\"score\":%1,\"total\":10,"
                                      "\"played_at\":\"2026-01-15T12:00:00.000\"}")
                           .arg(i % 11);
        store.setStringList(QStringLiteral("score_history"), history);
    });
}

// A release-like text of `bytes` bytes: JSON with quotes to escape.
QString releaseText(qsizetype bytes)
{
    const QString record = QStringLiteral("{\"id\":\"fact_0001\",\"text\":\"Lentils bring iron and folate.\"},");
    QString text = QStringLiteral("{\"version\":\"2026-12-01\",\"facts\":[");
    text.reserve(bytes + record.size());
    while (text.size() < bytes)
        text += record;
    return text;
}

// A store in a folder of its own, as the app opens it, with the learning
// service naming its cache key as one kept in its own file.
struct FlagStore {
    explicit FlagStore(bool withRelease)
        : store(PreferencesStore::openFile(dir.filePath(QStringLiteral("preferences.json"))))
        , learning(
              []() -> QCoro::Task<std::optional<Json>> { co_return std::nullopt; },
              [](std::optional<QString>) -> QCoro::Task<std::optional<Json>> { co_return std::nullopt; }, store)
    {
        putEverydayKeys(*store);
        if (withRelease)
            store->setString(QString::fromLatin1(PublishedLearningService::kCacheKey), releaseText(16 * 1024 * 1024));
    }
    void writeFlag()
    {
        flag = !flag;
        store->setBool(QStringLiteral("sound_enabled"), flag);
    }
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> store;
    PublishedLearningService learning;
    bool flag = false;
};

template<typename F>
double secondsOf(F &&step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What each pair measured, for the lines printed at the end.
struct Pair {
    double first = 0;
    double second = 0;
    int64_t runs = 0;
};
Pair g_flagWrites;
Pair g_manyKeys;

// The two sides of a pair run in turns, each first in every other turn, so
// that a busy machine slows both alike.
template<typename A, typename B>
void runInTurns(benchmark::State &state, Pair &pair, A &&first, B &&second)
{
    pair = {};
    for (auto _ : state) {
        double a = 0;
        double b = 0;
        if (pair.runs % 2 == 0) {
            a = secondsOf(first);
            b = secondsOf(second);
        } else {
            b = secondsOf(second);
            a = secondsOf(first);
        }
        state.SetIterationTime(a + b);
        pair.first += a;
        pair.second += b;
        ++pair.runs;
    }
    state.counters["first_us"] = pair.first / double(pair.runs) * 1e6;
    state.counters["second_us"] = pair.second / double(pair.runs) * 1e6;
    state.counters["ratio"] = pair.first / pair.second;
}

// First: a flag write with a 16 MB release cached; second: the same write
// with nothing cached.
void BM_FlagWriteWithAndWithoutRelease(benchmark::State &state)
{
    FlagStore withRelease(true);
    FlagStore withoutRelease(false);
    runInTurns(state, g_flagWrites, [&] { withRelease.writeFlag(); }, [&] { withoutRelease.writeFlag(); });
}
BENCHMARK(BM_FlagWriteWithAndWithoutRelease)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMicrosecond);

constexpr int kManyKeys = 100000;

QString manyKey(int i)
{
    return QStringLiteral("seen_question_%1").arg(i);
}

QString manyValue(int i)
{
    return QStringLiteral("{\"answered_at\":\"2026-01-15T12:00:00\",\"streak\":%1}").arg(i % 97);
}

// One plain serialisation of the map: nlohmann's json object, dumped.
std::string plainSerialisation(const QHash<QString, QVariant> &values)
{
    Json object = Json::object();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it->typeId() == QMetaType::Bool)
            object[it.key().toStdString()] = it->toBool();
        else
            object[it.key().toStdString()] = it->toString().toStdString();
    }
    return object.dump();
}

// First: one write in a store of 100,000 keys (the whole file written and
// synced); second: one plain serialisation of the same map in memory.
void BM_WriteInManyKeysAndPlainSerialisation(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = PreferencesStore::openFile(dir.filePath(QStringLiteral("preferences.json")));
    QHash<QString, QVariant> values;
    for (int i = 0; i < kManyKeys; ++i)
        values.insert(manyKey(i), manyValue(i));
    values.insert(QStringLiteral("sound_enabled"), true);
    store->batch([&] {
        for (int i = 0; i < kManyKeys; ++i)
            store->setString(manyKey(i), manyValue(i));
    });
    bool flag = false;
    runInTurns(
        state, g_manyKeys,
        [&] {
            flag = !flag;
            store->setBool(QStringLiteral("sound_enabled"), flag);
        },
        [&] { benchmark::DoNotOptimize(plainSerialisation(values)); });
}
BENCHMARK(BM_WriteInManyKeysAndPlainSerialisation)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

void printRatio(const char *label, const Pair &pair, const char *first, const char *second)
{
    if (pair.runs == 0 || pair.second <= 0)
        return;
    std::printf("RATIO %s: %.3f (%s %.1f us / %s %.1f us, %lld turns)\n", label, pair.first / pair.second, first,
                pair.first / double(pair.runs) * 1e6, second, pair.second / double(pair.runs) * 1e6,
                static_cast<long long>(pair.runs));
}

} // namespace

int main(int argc, char **argv)
{
    const int status = runBenchmarksWithRatios(argc, argv, {});
    printRatio("flag write with a 16 MB release cached vs nothing cached (goal <= 1.2)", g_flagWrites,
               "with release", "without");
    printRatio("write in a store of 100,000 keys vs one plain serialisation (goal <= 2)", g_manyKeys, "store write",
               "plain serialisation");
    return status;
}
