// The hand-off operation store on a file of 100 entries: one read of a
// source's entry and one save of it (what a hand-off does before it posts),
// against one bare QSaveFile write of the same bytes. Both on the main thread.
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffOperationStore.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

namespace {

using namespace tolvane;

QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

/// A folder with a store file of 100 entries for one server.
struct handoffFixture {
    QTemporaryDir dir;
    SessionHandoffOperationStore store{QUrl(QStringLiteral("https://home.example.org")), dir.path()};

    handoffFixture()
    {
        for (int i = 0; i < 100; ++i)
            store.save(SessionHandoffOperation{newID(), CLIKind(QStringLiteral("codex"))},
                       QStringLiteral("workstation|claude|session-%1").arg(i));
    }
};

void BM_OperationAndSave100(benchmark::State& state)
{
    handoffFixture f;
    const QString key = QStringLiteral("workstation|claude|session-42");
    const SessionHandoffOperation next{newID(), CLIKind(QStringLiteral("gemini"))};
    for (auto _ : state) {
        std::optional<SessionHandoffOperation> stored = f.store.operation(key);
        benchmark::DoNotOptimize(stored);
        f.store.save(next, key);
    }
}

void BM_BareSaveFile100(benchmark::State& state)
{
    handoffFixture f;
    QFile file(f.store.file());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("store file missing");
        return;
    }
    const QByteArray bytes = file.readAll();
    const QString path = f.dir.path() + QStringLiteral("/bare.json");
    for (auto _ : state) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            state.SkipWithError("write failed");
            return;
        }
    }
    state.counters["bytes"] = double(bytes.size());
}

BENCHMARK(BM_OperationAndSave100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSaveFile100)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_OperationAndSave100, BM_BareSaveFile100);

} // namespace
