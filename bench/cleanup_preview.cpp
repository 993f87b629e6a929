// The clean-up preview of 2,000 helpers: decoding the answer from its bytes,
// preparing it (sorted rows, review rows, counts) and filling the list model
// under a list view, against a bare QJsonDocument parse of the same bytes.
// Toggling one helper's choice with the list on screen: counters are the
// delegate's row paints per toggle (must be 1) and model resets (must be 0).
// A keystroke in "Search models" over 1,000 models (absolute, ≤ 2 ms).
#include "TolvaneKit/models/cleanup/CleanupRecords.h"
#include "TolvaneKit/models/verify/VerifyRecords.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"
#include "TolvaneKit/views/settings/checks/VerifyModelPickerRow.h"
#include "TolvaneKit/views/settings/cleanup/CleanupPreviewList.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

namespace {

using namespace tolvane;

// Each flag follows its own modulus, which mixes the states over the rows. Helper 0 is waiting,
// ambiguous, kept, live and not eligible, while helper 1 is done and eligible with the other flags
// off.
QJsonObject cleanupBenchHelper(int n)
{
    const char* const clis[] = {"claude", "codex", "gemini"};
    // Numbers are zero-padded to form fixed-width ids and valid ISO dates, and 1 + n % 28 keeps
    // the day within 1 to 28. Helper 100 becomes helper-00100, last active at
    // 2026-12-17T04:40:00Z.
    QJsonObject helper{
        {"machine", n % 2 ? "studio" : "buildbox"},
        {"cli", clis[n % 3]},
        {"id", QStringLiteral("helper-%1").arg(n, 5, 10, QLatin1Char('0'))},
        {"title", QStringLiteral("Helper %1: tidy the release branch").arg(n)},
        {"status", n % 7 ? "done" : "waiting"},
        {"reason", "Released as verified done; the retention period passed."},
        {"eligible", n % 5 != 0},
        {"ambiguous", n % 7 == 0},
        {"keep", n % 11 == 0},
        {"live", n % 13 == 0},
        {"providerDelete", "supported"},
        {"lastActivityAt", QStringLiteral("2026-12-%1T%2:%3:00Z").arg(1 + n % 28, 2, 10, QLatin1Char('0')).arg(n % 24, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'))},
        {"createdAt", "2026-12-01T09:00:00Z"},
        {"releasedAt", "2026-12-02T09:00:00Z"},
        {"statusAt", "2026-12-02T09:00:00Z"},
    };
    // Every third helper has a parent, and dividing by 3 gives each of them a different one:
    // helper 6 belongs to conv-2.
    if (n % 3 == 0) helper.insert("parent", QJsonObject{{"machine", "studio"}, {"cli", "claude"}, {"id", QStringLiteral("conv-%1").arg(n / 3)}});
    return helper;
}

// Built once and shared by the parse, fill and toggle benchmarks. The review queue repeats the
// registry's helpers whose number divides by 7, 286 of the 2,000, under the same ids. The two
// legacy sessions use 5000 and 5001, outside the registry's range, so their ids match no other
// helper.
const QByteArray& cleanupBenchBytes()
{
    static const QByteArray bytes = [] {
        QJsonArray registry, review;
        for (int n = 0; n < 2000; ++n) {
            registry.append(cleanupBenchHelper(n));
            if (n % 7 == 0) review.append(cleanupBenchHelper(n));
        }
        const QJsonObject preview{{"approvalDigest", "4f1c9e0b7a2d8c3e5f60a1b2c3d4e5f6"},
                                  {"generatedAt", "2026-12-19T14:00:00Z"},
                                  {"registry", registry},
                                  {"reviewQueue", review},
                                  {"legacy", QJsonObject{{"sessions", QJsonArray{cleanupBenchHelper(5000), cleanupBenchHelper(5001)}}}}};
        return QJsonDocument(preview).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

// The address is a local placeholder for building the store. The benchmarks hand it previews
// through takePreview, so no answer has to come over the network.
APIClient cleanupBenchClient()
{
    return APIClient(QUrl("http://127.0.0.1:1"), nullptr, nullptr, nullptr, false);
}

void BM_CleanupBareParse(benchmark::State& state)
{
    const QByteArray& bytes = cleanupBenchBytes();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.counters["bytes"] = double(bytes.size());
}

void BM_CleanupPreviewFill(benchmark::State& state)
{
    const QByteArray& bytes = cleanupBenchBytes();
    CleanupRetentionStore store(cleanupBenchClient(), nullptr);
    // The view does not own its model or delegate, so both are declared before it and outlive it.
    CleanupPreviewModel model(&store);
    CleanupPreviewDelegate delegate;
    CleanupPreviewRowsView view;
    // Lets the list view take one row's size for all rows instead of measuring each of the 2,000.
    view.setUniformItemSizes(true);
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    qint64 rows = 0;
    for (auto _ : state) {
        // Decoding and preparing come before reload, so the model reads the preview just taken.
        // The view is never shown here, which leaves painting out of the time.
        store.takePreview(CleanupPreview::fromBytes(bytes));
        model.reload();
        rows += model.rowCount();
        benchmark::ClobberMemory();
    }
    // The sum over all fills is divided by the iterations, giving the rows of one fill.
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    state.counters["review"] = double(store.reviewRows().size());
}

void BM_CleanupChoiceToggle(benchmark::State& state)
{
    CleanupRetentionStore store(cleanupBenchClient(), nullptr);
    store.takePreview(CleanupPreview::fromBytes(cleanupBenchBytes()));
    CleanupPreviewModel model(&store);
    CleanupPreviewDelegate delegate;
    CleanupPreviewRowsView view;
    view.setUniformItemSizes(true);
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    // Carries the store's choice changes to the model that the view is watching.
    QObject::connect(&store, &CleanupRetentionStore::choicesChanged, &model, &CleanupPreviewModel::choicesChanged);
    qint64 resets = 0;
    // Connected before the view is shown, so a reset during the warm-up counts too, not just one
    // caused by a toggle.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    view.resize(720, 6 * CleanupPreviewDelegate::rowHeight());
    view.show();
    // Several rounds let the first layout and paint finish, so they are not charged to the first
    // toggle.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QModelIndex row;
    // Takes the first row that reports itself editable; the search stops as soon as the index is
    // valid.
    for (int i = 0; i < model.rowCount() && !row.isValid(); ++i)
        if (model.index(i).data(CleanupPreviewModel::EditableRole).toBool()) row = model.index(i);
    // The row must be inside the six-row viewport, since a row out of sight is not painted and
    // would count 0. The rounds after it absorb the paints caused by scrolling.
    view.scrollTo(row);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // Flipped after each write, so every write after the first asks for the opposite of the one
    // before.
    bool remove = false;
    qint64 paints = 0, toggles = 0;
    for (auto _ : state) {
        const qint64 before = delegate.paintCount();
        model.setData(row, remove, CleanupPreviewModel::ChoiceRole);
        remove = !remove;
        // The view defers its repaint to the event loop, so events must run before the paint count
        // is read again.
        QApplication::processEvents();
        paints += delegate.paintCount() - before;
        ++toggles;
    }
    state.counters["paints_per_toggle"] = toggles ? double(paints) / double(toggles) : 0.0;
    state.counters["resets"] = double(resets);
}

void BM_VerifyModelSearchKeystroke(benchmark::State& state)
{
    QList<VerifyModel> models;
    // Vendors repeat every 40 models: n = 83 gives vendor-3/model-83, titled "Model 83 of vendor
    // 3". The last field is true for the first three only.
    for (int n = 0; n < 1000; ++n)
        models.append({QStringLiteral("vendor-%1/model-%2").arg(n % 40).arg(n), QStringLiteral("Model %1 of vendor %2").arg(n).arg(n % 40), n < 3});
    VerifyModelPickerSheet sheet(QStringLiteral("Quick checker"), models.at(10).id, models);
    sheet.show();
    QApplication::processEvents();
    // Neighbouring entries differ, also where the list wraps from the eleventh back to the first,
    // so each setText really changes the field. One entry stands for one keystroke, even where it
    // adds two characters.
    const QStringList keystrokes{"m", "mo", "mod", "mode", "model", "model 1", "model 12", "v", "ve", "vendor-3", ""};
    int i = 0;
    for (auto _ : state) {
        sheet.searchField()->setText(keystrokes.at(i++ % keystrokes.size()));
        // Runs inside the timing, so the repaint the new text causes is part of the keystroke's
        // cost.
        QApplication::processEvents();
    }
    state.counters["models"] = double(models.size());
}

BENCHMARK(BM_CleanupBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanupPreviewFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanupChoiceToggle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerifyModelSearchKeystroke)->Unit(benchmark::kMicrosecond);

// The fill parses the same bytes itself, so the ratio shows what decoding, preparing and the model
// add to a bare parse.
TOLVANE_BENCH_RATIO(BM_CleanupPreviewFill, BM_CleanupBareParse);

} // namespace
