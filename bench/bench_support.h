#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// The application object the benchmarks run under: views need the GUI one.
enum class BenchApp { core, gui };

// Runs the registered benchmarks with the console reporter, then prints each
// named ratio (numerator time over denominator time) below them.
int runBenchmarksWithRatios(int argc, char **argv,
                            const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> &ratios,
                            BenchApp kind = BenchApp::core);

// A question-like record bank as JSON text: `count` records of about 1 KB.
std::string makeQuestionBankJson(int count);
