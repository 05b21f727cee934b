// Reading one object of 300,000 keys with document order kept (OrderedJson,
// as the cached bundle is read), against nlohmann's plain json::parse of the
// same text. Goal: within 2x.
#include "bench_support.h"

#include "utils/json_util.h"

namespace {
const std::string &objectText()
{
    static const std::string text = [] {
        constexpr int kKeys = 300000;
        std::string s = "{";
        for (int i = 0; i < kKeys; ++i) {
            if (i)
                s += ',';
            // Keys out of sorted order, as a server's may be.
            s += "\"source_" + std::to_string((i * 7919LL) % kKeys) + "\":{\"n\":" + std::to_string(i) + "}";
        }
        s += '}';
        return s;
    }();
    return text;
}

void BM_OrderedRead(benchmark::State &state)
{
    const std::string &text = objectText();
    for (auto _ : state)
        benchmark::DoNotOptimize(json_util::tryParseOrdered(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_OrderedRead)->Unit(benchmark::kMillisecond);

void BM_PlainParse(benchmark::State &state)
{
    const std::string &text = objectText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksWithRatios(argc, argv, {{"ordered read vs json::parse", {"BM_OrderedRead", "BM_PlainParse"}}});
}
