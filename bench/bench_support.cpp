#include "bench_support.h"

#include "entry.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <random>
#include <sstream>

namespace {
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};
} // namespace

int runBenchmarksWithRatios(int argc, char **argv,
                            const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> &ratios,
                            BenchApp kind)
{
    const std::unique_ptr<QCoreApplication> app = kind == BenchApp::gui
        ? std::make_unique<QGuiApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    (void)&app_qml_init; // keep app.so linked
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[label, pair] : ratios) {
        const auto a = reporter.times.find(pair.first);
        const auto b = reporter.times.find(pair.second);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            continue;
        std::printf("RATIO %s: %.3f (%s / %s)\n", label.c_str(), a->second / b->second, pair.first.c_str(),
                    pair.second.c_str());
    }
    benchmark::Shutdown();
    return 0;
}

std::string makeQuestionBankJson(int count)
{
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> pick(0, 999);
    const char *words[] = {"lentils", "tofu", "tempeh", "oat", "soy", "chickpea", "B12", "iron", "calcium",
                           "omega-3", "seitan", "quinoa", "caf\xc3\xa9", "cr\xc3\xa8me", "na\xc3\xafve"};
    auto sentence = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            if (i)
                s += ' ';
            s += words[pick(rng) % 15];
        }
        return s;
    };
    std::ostringstream out;
    out << "{\"version\":\"2026-12-01\",\"questions\":[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out << ',';
        out << "{\"id\":" << (i + 1) << ",\"type\":\"mcq\",\"category\":\"nutrition\",\"subcategory\":\"protein\","
            << "\"question\":\"" << sentence(14) << "?\",\"options\":[\"" << sentence(3) << "\",\"" << sentence(3)
            << "\",\"" << sentence(3) << "\",\"" << sentence(3) << "\"],\"correct_index\":" << (i % 4)
            << ",\"explanation\":\"" << sentence(40) << "\",\"data_source\":\"" << sentence(6)
            << "\",\"source_ids\":[\"src_" << (i % 97) << "\",\"src_" << (i % 31) << "\"],\"difficulty\":"
            << (1 + i % 5) << ",\"is_animal_correct\":false,\"related_question_ids\":[" << (i + 2) << ","
            << (i + 3) << "],\"weight\":" << (0.25 + (i % 7) * 0.5) << ",\"primary_food\":\"" << sentence(1)
            << "\"}";
    }
    out << "]}";
    return out.str();
}
