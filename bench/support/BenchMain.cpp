// Benchmark entry point with a QApplication (benchmarks may need an event
// loop), and the ratios registered with TOLVANE_BENCH_RATIO printed at the end.
#include "TolvaneKit/core/HeapTuning.h"
#include "TolvaneKit/stores/attachments/VideoTranscoder.h"
#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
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

/// Prints the console report and, after it, every registered ratio. A ratio
/// compares the medians of the repetitions (`--benchmark_repetitions=5`);
/// without repetitions it compares the single runs. It works the same with
/// `--benchmark_report_aggregates_only=true`, where only the aggregates
/// reach the reporter.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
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
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::map<std::string, double> times = medians;
        for (auto& [name, values] : repetitions) {
            if (times.count(name) || values.empty()) continue;
            std::sort(values.begin(), values.end());
            const size_t n = values.size();
            times[name] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        }
        for (const auto& [num, den] : ratios()) {
            for (const auto& [name, t] : times) {
                // Match "BM_X" and "BM_X/arg" pairs with the same suffix.
                if (name.rfind(num, 0) != 0) continue;
                const std::string suffix = name.substr(num.size());
                if (!suffix.empty() && suffix[0] != '/') continue;
                auto other = times.find(den + suffix);
                if (other == times.end() || other->second <= 0) continue;
                const double ratio = t / other->second;
                std::printf(ratio < 0.1 ? "ratio %s / %s = %.4f\n" : "ratio %s / %s = %.2f\n", name.c_str(),
                            other->first.c_str(), ratio);
            }
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, std::vector<double>> repetitions;
};

} // namespace tolvane::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Videos are shrunk by the desktop's FFmpeg module, where its build put it.
    tolvane::VideoTranscoder::setModuleFolder(QStringLiteral(TOLVANE_MEDIA_MODULE_DIR));
    // The app's heap settings (see the desktop entry point), so figures match
    // it. "--tolvane_heap=default" keeps the C library's own; "=MMAP,TRIM"
    // (megabytes) tries other thresholds, to compare settings side by side.
    QByteArray heap = "app";
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!argument.startsWith("--tolvane_heap=")) continue;
        heap = argument.mid(int(qstrlen("--tolvane_heap=")));
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        argv[--argc] = nullptr;
        break;
    }
    if (heap == "app") {
        tolvane::HeapTuning::keepFreedMemory();
    } else if (heap != "default") {
        const QList<QByteArray> parts = heap.split(',');
        bool mmapOk = false;
        bool trimOk = parts.size() == 2;
        const qulonglong mmapMb = parts.value(0).toULongLong(&mmapOk);
        const qulonglong trimMb = trimOk ? parts.value(1).toULongLong(&trimOk) : 0;
        if (!mmapOk || !trimOk || mmapMb > 1024 || trimMb > 4096
            || !tolvane::HeapTuning::apply(std::size_t(mmapMb) << 20, std::size_t(trimMb) << 20)) {
            std::fprintf(stderr, "--tolvane_heap: app, default or MMAP,TRIM in megabytes the C library accepts\n");
            return 2;
        }
    }
    std::printf("heap setting: %s\n", heap.constData());
    // Nothing a benchmark writes (settings, caches, app data) reaches the
    // user's home folder: every user location points into a temporary folder
    // that goes away with the run.
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QFile::encodeName(home.path() + QLatin1Char('/') + QString::fromLatin1(name)));
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + QStringLiteral("/settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + QStringLiteral("/settings"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tolvane::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
