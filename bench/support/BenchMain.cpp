// Benchmark entry point with a QApplication (benchmarks may need an event
// loop), and the ratios registered with TOLVANE_BENCH_RATIO printed at the end.
#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::bench {

static std::vector<std::pair<std::string, std::string>>& ratios()
{
    static std::vector<std::pair<std::string, std::string>> r;
    return r;
}

int registerRatio(const char* numerator, const char* denominator)
{
    ratios().emplace_back(numerator, denominator);
    return int(ratios().size());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                // In seconds, so benchmarks in different units compare.
                times[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [num, den] : ratios()) {
            for (const auto& [name, t] : times) {
                // Match "BM_X" and "BM_X/arg" pairs with the same suffix.
                if (name.rfind(num, 0) != 0) continue;
                const std::string suffix = name.substr(num.size());
                if (!suffix.empty() && suffix[0] != '/') continue;
                auto other = times.find(den + suffix);
                if (other == times.end() || other->second <= 0) continue;
                std::printf("ratio %s / %s = %.2f\n", name.c_str(), other->first.c_str(), t / other->second);
            }
        }
        std::fflush(stdout);
    }
    std::map<std::string, double> times;
};

} // namespace tolvane::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tolvane::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
