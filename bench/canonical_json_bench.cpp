// canonicalJson + content digest over a 5,000-record bundle, against
// nlohmann's own dump() of the same value.
#include "bench_support.h"

#include "utils/canonical_json.h"

namespace {
const Json &bundle()
{
    static const Json value = Json::parse(makeQuestionBankJson(5000));
    return value;
}

void BM_CanonicalJsonAndDigest(benchmark::State &state)
{
    const Json &value = bundle();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = canonicalJson(value);
        benchmark::DoNotOptimize(contentDigest(text));
        bytes = text.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_CanonicalJsonAndDigest)->Unit(benchmark::kMillisecond);

void BM_CanonicalJsonOnly(benchmark::State &state)
{
    const Json &value = bundle();
    for (auto _ : state)
        benchmark::DoNotOptimize(canonicalJson(value));
}
BENCHMARK(BM_CanonicalJsonOnly)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State &state)
{
    const Json &value = bundle();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = value.dump();
        benchmark::DoNotOptimize(text.data());
        bytes = text.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksWithRatios(argc, argv,
                                   {{"canonical+digest vs dump", {"BM_CanonicalJsonAndDigest", "BM_NlohmannDump"}},
                                    {"canonical vs dump", {"BM_CanonicalJsonOnly", "BM_NlohmannDump"}}});
}
