// Cold start of the learning content: a release of 2,000 facts (one question
// snapshot each) and 200 editorial records is read back from the cache,
// verified all or nothing and admitted, the manifest naming that same
// release. Set against nlohmann_json parsing the same cached text once.
#include "bench_support.h"

#include "support/learning_release_fixture.h"

#include "services/learning/published_learning_service.h"
#include "services/storage/preferences_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kFacts = 2000;
constexpr int kEditorial = 200;

std::string factId(int i)
{
    char id[16];
    std::snprintf(id, sizeof id, "fact_%04d", i);
    return id;
}

const LearningReleaseFixture &release()
{
    static const LearningReleaseFixture fixture = [] {
        LearningReleaseFixture f = LearningReleaseFixture::empty("3.1.4");
        for (int i = 0; i < kFacts; ++i) {
            const qint64 questionId = 1000 + i;
            f.learning["facts"].push_back(LearningReleaseFixture::fact(factId(i), 1, { questionId }));
            f.learning["question_snapshots"].push_back(
                LearningReleaseFixture::snapshot(LearningReleaseFixture::question(questionId)));
        }
        for (int i = 0; i < kEditorial; ++i) {
            if (i % 2 == 0)
                f.addEditorialItem(LearningReleaseFixture::feature(f.learning["facts"][i], "feature_" + factId(i)));
            else
                f.addEditorialItem(LearningReleaseFixture::editorialItem(EditorialKind::announcement, "news_" + factId(i)));
        }
        return f;
    }();
    return fixture;
}

const std::string &cachedText()
{
    static const std::string text = release().envelope().dump();
    return text;
}

void verifyCachedRelease(benchmark::State &state)
{
    const Json manifest(release().manifest());
    auto preferences = PreferencesStore::inMemory();
    preferences->setString(QString::fromLatin1(PublishedLearningService::kCacheKey), QString::fromStdString(cachedText()));
    const auto fetchManifest = [manifest]() -> QCoro::Task<std::optional<Json>> { co_return manifest; };
    const auto fetchBundle = [](std::optional<QString>) -> QCoro::Task<std::optional<Json>> { co_return std::nullopt; };

    for (auto _ : state) {
        PublishedLearningService service(fetchManifest, fetchBundle, preferences);
        Completion<PublishedLearningRelease> done;
        completeFrom(service.load(), done);
        while (!done.isDone())
            QCoreApplication::processEvents();
        const PublishedLearningRelease admitted = done.get();
        if (admitted.facts().records().size() != kFacts || admitted.editorial()->items().size() != kEditorial)
            state.SkipWithError("the release was not admitted whole");
        benchmark::DoNotOptimize(admitted);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cachedText().size()));
}
BENCHMARK(verifyCachedRelease)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void parseCachedRelease(benchmark::State &state)
{
    const std::string &text = cachedText();
    for (auto _ : state) {
        Json parsed = Json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(parseCachedRelease)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksWithRatios(argc, argv,
        { { "cached learning release verify and admit / one parse",
            { "verifyCachedRelease/iterations:10/real_time", "parseCachedRelease/iterations:10/real_time" } } });
}
