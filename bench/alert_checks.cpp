// Appending a page of 50 checked alerts to a list of 2,000 (decode the page
// from its bytes, leave out the ids already listed, insert the new rows into
// the list model under a list view) against the bare decode of the same page.
// Counters: rows inserted and model resets per iteration (resets must be 0).
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/alerts/AlertAuditPage.h"
#include "TolvaneKit/views/alerts/AlertCheckListModel.h"
#include "TolvaneKit/views/alerts/AlertCheckModel.h"
#include "TolvaneKit/views/alerts/AlertCheckRow.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QListView>

namespace {

using namespace tolvane;

// Builds one alert as the JSON object the decoder reads. The id comes from n alone, padded to five
// digits (n = 7 gives "al-00007"), so two pages that cover the same n carry the same id; the
// overlap in the next page rests on this.
QJsonObject alertBenchItem(int n)
{
    // The verdict goes round by n % 3, so n = 1990 is "vague". The index needs n to be zero or
    // more.
    const char* const grades[] = {"correct", "vague", "wrong"};
    return QJsonObject{
        {"id", QStringLiteral("al-%1").arg(n, 5, 10, QLatin1Char('0'))},
        {"sentAt", QStringLiteral("2026-11-06T14:%1:00.000Z").arg(n % 60, 2, 10, QLatin1Char('0'))},
        {"session", QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", QStringLiteral("s-%1").arg(n)}, {"title", "Nightly release train"}}},
        {"kind", "finished"},
        {"surfaces", QJsonArray{"apns", "web"}},
        {"title", QStringLiteral("Alert %1 of the nightly release train").arg(n)},
        {"body", "Codex finished the release notes and waits for your review of the changed defaults."},
        {"reasonSource", "model"},
        {"writerModel", "deepseek-v4"},
        {"context", QJsonObject{{"events", QJsonArray{QJsonObject{{"role", "assistant"}, {"kind", "message"}, {"text", "The notes are in NOTES.md."}, {"at", "2026-11-06T14:40:00Z"}}}},
                                {"truncated", false}}},
        {"check", QJsonObject{{"state", "done"}, {"verdict", grades[n % 3]}, {"score", 5}, {"why", "The alert matches the session."},
                              {"suggestion", "Release notes are ready for review."}, {"model", "gpt-6-luna"}, {"effort", "high"},
                              {"checkedAt", "2026-11-06T14:41:30Z"}, {"ms", 30100}}}};
}

// Covers the half-open range from first to first + count. The cursor and the counts are fixed
// values that don't follow the range, so a page of 50 and a page of 2,000 carry the same ones.
QByteArray alertBenchPage(int first, int count)
{
    QJsonArray items;
    for (int n = first; n < first + count; ++n) items.append(alertBenchItem(n));
    const QJsonObject page{{"ok", true}, {"items", items}, {"nextCursor", "o/2050"},
                           {"counts", QJsonObject{{"correct", 700}, {"vague", 700}, {"wrong", 650}, {"pending", 0}, {"failed", 0}}}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

/// The next page: ten ids already listed, then forty new ones.
const QByteArray& alertBenchNextPage()
{
    // Numbers 1990 to 2039: 1990 to 1999 are in the listed 0 to 1999, and 2000 to 2039 are new.
    // Changing either range changes the expected 40 insertions. The static is filled on the first
    // call, which both benchmarks make before their loops.
    static const QByteArray bytes = alertBenchPage(1990, 50);
    return bytes;
}

// The 2,000 listed alerts, decoded once and then only read; each iteration copies its start list
// from here.
const AlertAuditPage& alertBenchListed()
{
    static const AlertAuditPage page = AlertAuditPage::fromJson(json::parse(alertBenchPage(0, 2000)), QString());
    return page;
}

// Stands in for the service the model is built with. Each call finishes at once with an empty
// result, so no request adds to the time.
class AlertBenchNoService final : public AlertAuditServing {
public:
    QCoro::Task<AlertAuditPage> list(qint64, std::optional<QString>, std::optional<AlertVerdict>, CancellationToken) const override { co_return AlertAuditPage(); }
    QCoro::Task<AlertAuditItem> item(QString, CancellationToken) const override { co_return AlertAuditItem(); }
    QCoro::Task<void> recheck(QString, CancellationToken) const override { co_return; }
    QCoro::Task<void> feedback(QString, AlertVerdict, std::optional<QString>, CancellationToken) const override { co_return; }
};

// The baseline: parse and decode, nothing else. The page is destroyed at the end of the loop body,
// so freeing it is timed too, as in the append benchmark.
void BM_AlertPageBareDecode(benchmark::State& state)
{
    const QByteArray& bytes = alertBenchNextPage();
    for (auto _ : state) {
        AlertAuditPage page = AlertAuditPage::fromJson(json::parse(bytes), QString());
        benchmark::DoNotOptimize(page);
    }
}

// Each iteration starts from a new list of 2,000. Appending to the same list twice would find all
// 50 ids listed the second time and measure no insertion.
void BM_AlertPageAppend(benchmark::State& state)
{
    const QByteArray& bytes = alertBenchNextPage();
    const auto service = std::make_shared<AlertBenchNoService>();
    qint64 inserted = 0;
    qint64 resets = 0;
    qint64 listed = 0;
    // The list, its model and its view are made and dropped outside the timed part.
    std::unique_ptr<QListView> view;
    std::unique_ptr<AlertCheckListModel> rows;
    std::unique_ptr<AlertCheckModel> model;
    AlertCheckRow delegate;
    for (auto _ : state) {
        state.PauseTiming();
        // Taken down from the reader to what it reads: the view uses the rows, and the rows use
        // the model. In the first iteration all three are null and nothing happens.
        view.reset();
        rows.reset();
        model.reset();
        AlertAuditPage start;
        start.items.reserve(2100);
        // Copying item by item gives this page its own list storage. Assigning the static page's
        // list would share it, and the first insertion would then have to copy it inside the timed
        // part. The reserved 2,100 covers 2,000 + 40.
        for (const AlertAuditItem& item : alertBenchListed().items) start.items.append(item);
        model = std::make_unique<AlertCheckModel>(service, std::move(start));
        rows = std::make_unique<AlertCheckListModel>(model.get());
        view = std::make_unique<QListView>();
        // The view takes ownership of neither the delegate nor the model, so both must outlive it.
        view->setItemDelegate(&delegate);
        view->setModel(rows.get());
        // Connected after setModel, so only signals from here on count. Both ends of the range are
        // inclusive: rows 2000 to 2039 give 2039 - 2000 + 1 = 40.
        QObject::connect(rows.get(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        QObject::connect(rows.get(), &QAbstractItemModel::modelReset, [&] { ++resets; });
        // The baseline decodes with warm caches; so does this one after the rebuild above.
        benchmark::DoNotOptimize(AlertAuditPage::fromJson(json::parse(bytes), QString()));
        state.ResumeTiming();

        AlertAuditPage page = AlertAuditPage::fromJson(json::parse(bytes), QString());
        // The view isn't shown and the loop body processes no events, so painting isn't part of
        // the time.
        model->appendPage(std::move(page));
        benchmark::ClobberMemory();
    }
    // Read before the teardown below, from the last iteration's list: 2,000 + 40 = 2,040 rows. The
    // pointer is null if the loop never ran.
    listed = rows ? rows->rowCount() : 0;
    view.reset();
    rows.reset();
    model.reset();
    // A total over the run, divided by the iterations when reported; "rows" below is a plain value
    // and isn't divided.
    state.counters["inserted"] = benchmark::Counter(double(inserted), benchmark::Counter::kAvgIterations);
    state.counters["resets"] = benchmark::Counter(double(resets), benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(listed);
}

BENCHMARK(BM_AlertPageBareDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlertPageAppend)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_AlertPageAppend, BM_AlertPageBareDecode);

} // namespace
