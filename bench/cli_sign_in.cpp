// The CLI sign-in list over 20 machines x 15 CLIs: one load's answers decoded
// and worked out into machines and rows (the matrix and 20 machine statuses,
// from their bytes), against the bare JSON parse of the same answers; and the
// list store's first state seeded from the saved copy before any request
// (counter `rows`, the rows it holds, must be 300).
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/clisignin/CLISignInAnswers.h"
#include "TolvaneKit/stores/clisignin/CLISignInListStore.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

namespace {

// The two sizes multiply to the 300 rows expected in the `rows` counters; changing either one
// changes that number.
constexpr int kSignInMachines = 20;
constexpr int kSignInCLIs = 15;

// The matrix, the status answers and the directory all take their machine keys from here. They
// must agree, because the key is what ties one machine's data together across the three.
QString signInMachineKey(int m)
{
    return m == 0 ? QStringLiteral("server") : QStringLiteral("machine-%1").arg(m);
}

// The JSON is written as text, with a comma before each element except the first.
QByteArray signInMatrixBytes()
{
    QByteArray out = R"({"machines":[)";
    for (int m = 0; m < kSignInMachines; ++m)
        out += (m ? "," : "") + (R"({"key":")" + signInMachineKey(m) + R"(","label":"Machine )" + QString::number(m) + R"("})").toUtf8();
    out += R"(],"harnesses":[)";
    for (int c = 0; c < kSignInCLIs; ++c)
        out += (c ? "," : "") + QByteArray(R"({"id":"agent-)") + QByteArray::number(c) + R"(","label":"Agent )" + QByteArray::number(c) + R"("})";
    out += R"(],"cells":[)";
    // Two loops fill one flat array, so the comma is left out only when both m and c are 0. Cell
    // (2, 4) reads machine-2, agent-4, version 1.4.0, signed_in. CLIs 0, 3, 6, 9 and 12 are
    // signed_out on every machine.
    for (int m = 0; m < kSignInMachines; ++m)
        for (int c = 0; c < kSignInCLIs; ++c)
            out += ((m || c) ? "," : "") + (R"({"machine":")" + signInMachineKey(m) + R"(","cli":"agent-)" + QString::number(c) +
                                           R"(","installed":true,"version":"1.)" + QString::number(c) + R"(.0","canInstall":false,"auth":{"state":")" +
                                           (c % 3 ? "signed_in" : "signed_out") + R"("}})")
                                              .toUtf8();
    return out + R"(],"refreshedAt":"2026-12-18T10:00:00Z"})";
}

// Here the CLIs are members of an object keyed by id, not an array as in the matrix. The
// long-lived sign-in is saved for agents 0, 5 and 10.
QByteArray signInStatusBytes(int m)
{
    QByteArray out = R"({"ok":true,"clis":{)";
    for (int c = 0; c < kSignInCLIs; ++c)
        out += (c ? "," : "") + (R"("agent-)" + QString::number(c) + R"(":{"ok":true,"machine":")" + signInMachineKey(m) + R"(","cli":"agent-)" +
                                 QString::number(c) + R"(","state":"idle","kind":"device_code","label":"Agent )" + QString::number(c) +
                                 R"(","longLived":{"label":"Keep me signed in","saved":)" + (c % 5 ? "false" : "true") + R"(}})")
                                    .toUtf8();
    return out + "}}";
}

// The matrix is filled by its member initializer before the constructor body adds the statuses and
// the directory.
struct SignInBenchData {
    QByteArray matrix = signInMatrixBytes();
    QList<QPair<QString, QByteArray>> statuses;
    std::shared_ptr<const MachineDirectory> directory;

    SignInBenchData()
    {
        // Filled through a mutable pointer, then kept as a pointer to const, so the benchmarks can
        // share the directory without changing it.
        auto dir = std::make_shared<MachineDirectory>();
        for (int m = 0; m < kSignInMachines; ++m) {
            statuses.append({signInMachineKey(m), signInStatusBytes(m)});
            MachineRow row(MachineID(signInMachineKey(m)), QStringLiteral("Machine %1").arg(m), std::nullopt, MachineOS::linux, QString(), m,
                           false, false);
            // A machine goes into both the map, for lookup by id, and the order list, which keeps
            // the sequence.
            dir->rows.insert(row.id, row);
            dir->order.append(row.id);
        }
        directory = dir;
    }
};

// Made on the first call, which each benchmark makes before its timed loop, and only read
// afterwards.
const SignInBenchData& signInData()
{
    static const SignInBenchData data;
    return data;
}

void BM_SignInListLoad(benchmark::State& state)
{
    const SignInBenchData& data = signInData();
    qint64 rows = 0;
    for (auto _ : state) {
        CLISignInAnswers answers;
        answers.matrix = CLISignInAnswers::Result::success(data.matrix);
        for (const auto& [id, bytes] : data.statuses) answers.machines.append({id, CLISignInAnswers::Result::success(bytes)});
        const CLISignInOutcome outcome = CLISignInAnswerRules::outcome(answers, *data.directory);
        // Reset on each pass, so the counter reports the rows of one load rather than a sum over
        // iterations.
        rows = 0;
        for (const CLISignInMachine& machine : outcome.machines) rows += machine.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SignInListLoad)->Unit(benchmark::kMillisecond);

// Parses 21 documents per pass, the matrix and 20 statuses, the same bytes the list load decodes.
void BM_SignInBareDecode(benchmark::State& state)
{
    const SignInBenchData& data = signInData();
    for (auto _ : state) {
        QJsonDocument matrix = QJsonDocument::fromJson(data.matrix);
        benchmark::DoNotOptimize(matrix);
        for (const auto& pair : data.statuses) {
            QJsonDocument status = QJsonDocument::fromJson(pair.second);
            benchmark::DoNotOptimize(status);
        }
    }
}
BENCHMARK(BM_SignInBareDecode)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_SignInListLoad, BM_SignInBareDecode);

void BM_SignInPaintFromSavedCopy(benchmark::State& state)
{
    const SignInBenchData& data = signInData();
    // The outbox, the prefetch and the store all receive this clock's address, so it is declared
    // before them and outlives them.
    ManualClock clock;
    QTemporaryDir outboxDir;
    const APIClient client(QUrl(QStringLiteral("http://127.0.0.1:1")), nullptr, nullptr, nullptr, false);
    ErrorOutbox errors(outboxDir.path(), client, &clock);
    SettingsStatusPrefetch prefetch(clock);
    // Recorded once, under the prefetch's current generation, before timing starts. Every store
    // built in the loop starts from this same copy.
    prefetch.record(SettingsStatusCopy::prepare(data.matrix, data.statuses), prefetch.generation(), true);
    qint64 rows = 0;
    for (auto _ : state) {
        // The services are moved into the store, so each pass needs a new set. The store is new as
        // well, because its first state is what is measured.
        CLISignInListStore::Services services{client};
        services.prefetch = &prefetch;
        services.errors = &errors;
        services.clock = &clock;
        // The lambda captures this shared pointer by value, so the directory stays alive as long
        // as the store can ask for it.
        const std::shared_ptr<const MachineDirectory> dir = data.directory;
        services.machines = [dir] { return dir; };
        services.registryLoaded = [] { return true; };
        CLISignInListStore store(std::move(services));
        rows = 0;
        // No events are processed between building the store and reading it, so the rows counted
        // are those its constructor put there.
        for (const CLISignInMachine& machine : store.machines()) rows += machine.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SignInPaintFromSavedCopy)->Unit(benchmark::kMillisecond);

} // namespace
