// Syncing a 5,000-question bundle from the loopback game server: manifest
// and bundle RPCs, the canonical digest, the atomic store, then reading the
// cache back with its digest. Set against nlohmann_json parsing the same
// bundle text once.
#include "bench_support.h"

#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"

#include "utils/canonical_json.h"
#include "services/content/content_sync_service.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/storage/secure_store.h"
#include "utils/clock.h"
#include "services/storage/preferences_store.h"
#include "utils/random_source.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kQuestions = 5000;

class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = m_values.constFind(key);
        co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

const Json &bundle()
{
    static const Json list = Json::parse(makeQuestionBankJson(kQuestions))["questions"];
    return list;
}

const std::string &bundleText()
{
    static const std::string text = bundle().dump();
    return text;
}

void syncBundle(benchmark::State &state)
{
    QTemporaryDir folder;
    auto clock = Clock::system();
    FakeGameServer server(clock);
    FakeContentRpcs content(server);
    content.setAnswer(QStringLiteral("tamsel_content_bundle"), Json({ { "bundle", bundle() } }));
    const std::string checksum = contentDigest(canonicalJson(bundle())).toStdString();

    auto preferences = PreferencesStore::inMemory();
    NakamaServiceOptions options;
    options.endpoint = server.endpoint();
    options.serverKey = server.serverKey();
    options.allowPlainLoopback = true;
    options.preferences = preferences;
    options.secureStore = std::make_shared<MemorySecureStore>();
    options.clock = clock;
    options.random = std::make_shared<SeededRandom>(7);
    auto session = std::make_shared<NakamaService>(
        std::make_shared<DeviceIdService>(preferences, std::make_shared<SeededRandom>(8)), options);
    ContentSyncOptions syncOptions;
    syncOptions.preferences = preferences;
    syncOptions.clock = clock;
    syncOptions.cacheFolder = folder.path();
    ContentSyncService sync(session, syncOptions);
    QCoro::waitFor(session->ensureGuestSession()); // the guest sign-in is not what is measured

    int version = 0;
    for (auto _ : state) {
        state.PauseTiming();
        content.setAnswer(QStringLiteral("tamsel_content_manifest"),
            Json({ { "active", true }, { "version", std::to_string(++version) }, { "checksum", checksum } }));
        state.ResumeTiming();
        const bool stored = QCoro::waitFor(sync.syncIfNewer());
        const auto text = QCoro::waitFor(sync.readCachedBundle());
        if (!stored || !text || text->size() != qsizetype(bundleText().size()))
            state.SkipWithError("the bundle was not stored");
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bundleText().size()));
}
BENCHMARK(syncBundle)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void parseBundle(benchmark::State &state)
{
    const std::string &text = bundleText();
    for (auto _ : state) {
        Json parsed = Json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(parseBundle)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksWithRatios(argc, argv,
        { { "bundle sync / one parse",
            { "syncBundle/iterations:10/real_time", "parseBundle/iterations:10/real_time" } } });
}
