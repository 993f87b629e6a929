// The ratios registered with TOLVANE_BENCH_RATIO and the console reporter
// that prints them after the run.
#include "support/Ratios.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::bench {

// Pairs benchmark names and prints the quotient of their times. Registration fills one shared
// list, built on first use so that static initializers in other files can append to it. ReportRuns
// gathers times by run name, and Finalize, which needs them complete, reduces each name to one
// median before dividing.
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

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const std::string name = run.run_name.str();
        // In seconds, so benchmarks in different units compare.
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") medians[name] = seconds;
        } else if (run.iterations > 0) {
            repetitions[name].push_back(seconds);
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::map<std::string, double> times = medians;
    for (auto& [name, values] : repetitions) {
        // A reported median wins; one is worked out only for names without it.
        if (times.count(name) || values.empty()) continue;
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        // Sorted 1, 2, 4, 9 gives (2 + 4) / 2 = 3; a single run stands for itself.
        times[name] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    for (const auto& [num, den] : ratios()) {
        for (const auto& [name, t] : times) {
            // Match "BM_X" and "BM_X/arg" pairs with the same suffix.
            if (name.rfind(num, 0) != 0) continue;
            const std::string suffix = name.substr(num.size());
            // With num BM_X, BM_X/8 leaves /8 and is looked up as den/8, while BM_XY leaves Y and
            // is dropped.
            if (!suffix.empty() && suffix[0] != '/') continue;
            auto other = times.find(den + suffix);
            if (other == times.end() || other->second <= 0) continue;
            const double ratio = t / other->second;
            // Small ratios keep four decimals: 0.034 would otherwise print as 0.03.
            std::printf(ratio < 0.1 ? "ratio %s / %s = %.4f\n" : "ratio %s / %s = %.2f\n", name.c_str(),
                        other->first.c_str(), ratio);
        }
    }
    std::fflush(stdout);
}

} // namespace tolvane::bench
