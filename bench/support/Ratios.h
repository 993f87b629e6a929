#pragma once
// Ratios between benchmarks of one run, printed after the run:
//   TOLVANE_BENCH_RATIO(BM_HelperDecode, BM_BareParse);
// prints "ratio BM_HelperDecode / BM_BareParse = 1.84".

#include <QtCore/QString>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tolvane::bench {

int registerRatio(const char* numerator, const char* denominator);

/// Prints the console report and, after it, every registered ratio. A ratio
/// compares the medians of the repetitions (`--benchmark_repetitions=5`);
/// without repetitions it compares the single runs. It works the same with
/// `--benchmark_report_aggregates_only=true`, where only the aggregates
/// reach the reporter.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, double> medians;
    std::map<std::string, std::vector<double>> repetitions;
};

} // namespace tolvane::bench

#define TOLVANE_BENCH_RATIO_CAT2(a, b) a##b
#define TOLVANE_BENCH_RATIO_CAT(a, b) TOLVANE_BENCH_RATIO_CAT2(a, b)
#define TOLVANE_BENCH_RATIO(num, den) \
    static const int TOLVANE_BENCH_RATIO_CAT(tolvaneRatio_, __COUNTER__) = ::tolvane::bench::registerRatio(#num, #den)
