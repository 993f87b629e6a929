// The settings status cache for 60 machines x 15 CLIs: reading
// "settings-status.json" and building the copy, against a bare QJsonDocument
// parse of the same bytes read the same way; and the CLIs settings page's
// first paint from that copy before any request (counter `rows`, the rows the
// page holds, must be 900).
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/settings/SettingsStatusCopy.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/views/clisignin/CLISignInRowModel.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>

using namespace tolvane;

namespace {

// Writes one settings status file into a temporary folder and times three uses of it: reading it
// into a copy, parsing its raw JSON, and painting a settings page from it. The matrix and the
// per-machine statuses are made as JSON text, prepared by the same class that later reads the
// file, and saved once. One static object owns the folder, the path and the machine directory, so
// whichever benchmark runs first creates them for the rest. The matrix, the statuses and the
// directory must name machines alike, which is why they all take their keys from one function.
constexpr int kPrefetchMachines = 60;
constexpr int kPrefetchCLIs = 15;

// The first machine is "server" and the rest are numbered, such as "machine-7". Changing the form
// here changes it in all three places that use the key.
QString prefetchBenchMachine(int m)
{
    return m == 0 ? QStringLiteral("server") : QStringLiteral("machine-%1").arg(m);
}

// Joined as text, without escaping, which works because no inserted name holds a quote or a
// backslash. Each list puts the comma before an item and leaves it out for the first.
QByteArray prefetchBenchMatrix()
{
    QByteArray out = R"({"machines":[)";
    for (int m = 0; m < kPrefetchMachines; ++m)
        out += (m ? "," : "") + (R"({"key":")" + prefetchBenchMachine(m) + R"(","label":"Machine )" + QString::number(m) + R"("})").toUtf8();
    out += R"(],"harnesses":[)";
    for (int c = 0; c < kPrefetchCLIs; ++c)
        out += (c ? "," : "") + QByteArray(R"({"id":"agent-)") + QByteArray::number(c) + R"(","label":"Agent )" + QByteArray::number(c) + R"("})";
    out += R"(],"cells":[)";
    // The comma is left out only where both indexes are 0; testing one of them alone would lose
    // commas at the start of a machine or for the whole first machine. Every third CLI is signed
    // out, so 300 of the 900 cells are. CLI 4 gets version "1.4.0" and is signed in.
    for (int m = 0; m < kPrefetchMachines; ++m)
        for (int c = 0; c < kPrefetchCLIs; ++c)
            out += ((m || c) ? "," : "") + (R"({"machine":")" + prefetchBenchMachine(m) + R"(","cli":"agent-)" + QString::number(c) +
                                           R"(","installed":true,"version":"1.)" + QString::number(c) + R"(.0","canInstall":false,"auth":{"state":")" +
                                           (c % 3 ? "signed_in" : "signed_out") + R"("}})")
                                              .toUtf8();
    return out + R"(],"refreshedAt":"2026-12-18T10:00:00Z"})";
}

// Each machine gets this same text. CLIs 0, 5 and 10 have a saved long-lived sign-in, the other
// twelve don't.
QByteArray prefetchBenchStatus()
{
    QByteArray out = R"({"clis":{)";
    for (int c = 0; c < kPrefetchCLIs; ++c)
        out += (c ? "," : "") + (R"("agent-)" + QString::number(c) + R"(":{"cli":"agent-)" + QString::number(c) +
                                 R"(","state":"idle","kind":"device_code","label":"Agent )" + QString::number(c) +
                                 R"(","longLived":{"label":"Keep me signed in","saved":)" + (c % 5 ? "false" : "true") + R"(}})")
                                    .toUtf8();
    return out + "},\"refreshedAt\":\"2026-12-18T10:00:00Z\"}";
}

/// Signs nothing: the page's own load (to a closed port) only has to start.
class PrefetchBenchAuth final : public AuthProvider {
public:
    // Hands the request back as it came, finishing without waiting for anything.
    QCoro::Task<URLRequest> authorize(URLRequest request) const override { co_return request; }
    QCoro::Task<void> signOut() const override { co_return; }
};

/// The status file of one saved load, written once for the run.
struct PrefetchBenchFile {
    // Must stay above the path, whose initializer asks the folder for its location; members are
    // initialized in the order they are declared. The folder is deleted along with this object.
    QTemporaryDir folder;
    QString path = QDir(folder.path()).filePath(QStringLiteral("settings-status.json"));
    std::shared_ptr<const MachineDirectory> directory;

    // Fills the directory and the statuses in one pass, so both list the machines in the same
    // order, then prepares the answers and writes the copy.
    PrefetchBenchFile()
    {
        QList<QPair<QString, QByteArray>> statuses;
        auto dir = std::make_shared<MachineDirectory>();
        for (int m = 0; m < kPrefetchMachines; ++m) {
            statuses.append({prefetchBenchMachine(m), prefetchBenchStatus()});
            MachineRow row(MachineID(prefetchBenchMachine(m)), QStringLiteral("Machine %1").arg(m), std::nullopt, MachineOS::linux, QString(), m,
                           false, false);
            // The row goes in under its id and the id goes into the order list. Both have to be
            // filled, as the map alone doesn't record the sequence.
            dir->rows.insert(row.id, row);
            dir->order.append(row.id);
        }
        directory = dir;
        const SettingsStatusCopy::PreparedAnswers prepared = SettingsStatusCopy::prepare(prefetchBenchMatrix(), statuses);
        SettingsStatusCopy copy;
        copy.matrix = prepared.matrix;
        for (const auto& [id, bytes] : prepared.machines) copy.machines.append({id, bytes});
        copy.savedAt = QDateTime::currentDateTimeUtc();
        copy.account = QStringLiteral("owner@example.com");
        QFile out(path);
        // The file object ends with the constructor, which flushes and closes it before a
        // benchmark opens the path.
        if (out.open(QIODevice::WriteOnly)) out.write(copy.fileBytes());
    }
};

// Created by the first caller and kept until the program ends; the temporary folder lives just as
// long.
const PrefetchBenchFile& prefetchBenchFile()
{
    static const PrefetchBenchFile file;
    return file;
}

void BM_SettingsStatusFileRead(benchmark::State& state)
{
    // Asking for the path first makes sure the file is written before timing starts.
    const QString path = prefetchBenchFile().path;
    qint64 machines = 0;
    for (auto _ : state) {
        const std::optional<SettingsStatusCopy> copy = SettingsStatusCopy::read(path);
        // A read that gives no copy counts as 0 machines, so a failed read shows in the counter.
        machines = copy ? copy->machines.size() : 0;
        benchmark::DoNotOptimize(machines);
    }
    state.counters["machines"] = double(machines);
}
BENCHMARK(BM_SettingsStatusFileRead)->Unit(benchmark::kMillisecond);

void BM_SettingsStatusBareParse(benchmark::State& state)
{
    const QString path = prefetchBenchFile().path;
    for (auto _ : state) {
        // Opened and read again in each iteration, so this side pays for the disk access as the
        // copy's reader does.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("no file");
        QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_SettingsStatusBareParse)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_SettingsStatusFileRead, BM_SettingsStatusBareParse);

// The clock, outbox and client are made once. Each iteration builds a new prefetch and page, as a
// fresh start would.
void BM_SettingsCLIsFirstPaintFromCopy(benchmark::State& state)
{
    const PrefetchBenchFile& file = prefetchBenchFile();
    ManualClock clock;
    QTemporaryDir outboxDir;
    const APIClient client(QUrl(QStringLiteral("http://127.0.0.1:1")), std::make_shared<PrefetchBenchAuth>(), nullptr, nullptr, false);
    ErrorOutbox errors(outboxDir.path(), client, &clock);
    qint64 rows = 0;
    for (auto _ : state) {
        // The process start: the prefetch reads the file, the page paints from it.
        SettingsStatusPrefetch prefetch(clock, file.path);
        CLISignInSettingsView::Services services{CLISignInListStore::Services{client}};
        // Passed as a plain pointer. The prefetch is declared before the page, so it is destroyed
        // after it.
        services.list.prefetch = &prefetch;
        services.list.errors = &errors;
        services.list.clock = &clock;
        const std::shared_ptr<const MachineDirectory> dir = file.directory;
        // The lambda holds its own share of the directory and can be called as long as the page
        // keeps it.
        services.list.machines = [dir] { return dir; };
        services.list.registryLoaded = [] { return true; };
        CLISignInSettingsView page(std::move(services));
        page.resize(760, 680);
        page.show(); // makes the list store, which seeds itself from the copy
        QPixmap painted = page.grab();
        benchmark::DoNotOptimize(painted);
        // Set back for each page, so the counter tells what the last page held, not a sum. It
        // stays 0 if the page made no store.
        rows = 0;
        if (page.store())
            for (const CLISignInMachine& machine : page.store()->machines()) rows += machine.rows.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SettingsCLIsFirstPaintFromCopy)->Unit(benchmark::kMillisecond);

} // namespace
