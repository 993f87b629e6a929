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
