// The Drive picker's file list: appending a 100-file page (10 of them
// already listed) to a 5,000-file listing, through the store's dedupe, the
// list model's insertion and the repaint of the visible rows by the row
// delegate, against appending the same 100 rows to a bare QStandardItemModel
// under a QListView; and scrolling the 5,000 rows, with the delegate's paint
// calls per step and the rows on screen as counters.
#include "TolvaneKit/models/google/GoogleDriveFile.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"
#include "TolvaneKit/views/google/GoogleDriveFileRow.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace tolvane;

namespace {

constexpr int kDriveListed = 5000;
// The page size includes the repeats: 10 files already listed and 90 new ones.
constexpr int kDrivePage = 100;
constexpr int kDriveRepeats = 10;

// The id depends on the index alone, so the same index gives the same file again; driveBenchPage()
// makes its repeats this way. The type goes round the five entries: file 37 gets `text/csv`, since
// 37 % 5 is 2.
GoogleDriveFile driveBenchFile(int i)
{
    static const char* mimes[] = {"application/pdf", "application/vnd.google-apps.document", "text/csv", "image/png",
                                  "application/vnd.google-apps.spreadsheet"};
    return GoogleDriveFile::make(QStringLiteral("file-") + QString::number(i),
                                 QStringLiteral("Quarterly report %1 final.pdf").arg(i), QString::fromLatin1(mimes[i % 5]),
                                 20480 + i);
}

GoogleDriveFilesResponse driveBenchListing()
{
    GoogleDriveFilesResponse r;
    for (int i = 0; i < kDriveListed; ++i) r.files.append(driveBenchFile(i));
    r.nextPageToken = QStringLiteral("next");
    return r;
}

/// 90 new files and 10 that the first page already lists.
GoogleDriveFilesResponse driveBenchPage()
{
    GoogleDriveFilesResponse r;
    // Indexes 0, 37, 74 up to 333, all below 5,000, so the repeats are spread out and each is
    // already listed.
    for (int i = 0; i < kDriveRepeats; ++i) r.files.append(driveBenchFile(i * 37));
    // Continues behind the listing with 5,000 to 5,089, so none of these is known yet.
    for (int i = 0; i < kDrivePage - kDriveRepeats; ++i) r.files.append(driveBenchFile(kDriveListed + i));
    return r;
}

APIClient driveBenchClient()
{
    return APIClient(QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr, nullptr, nullptr, false);
}

// Both lists are shown through here, so they have the same size and settings. Uniform sizes let
// the view measure one row in place of 5,000, and scrolling per pixel makes the 400 in
// BM_DriveScroll mean pixels. The events are processed at once so that the first layout and paint
// are over before timing starts.
void driveBenchShow(QListView& view)
{
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(620, 400);
    view.show();
    QApplication::processEvents();
}

void BM_DrivePageAppend(benchmark::State& state)
{
    GoogleDrivePickerStore store(driveBenchClient(), GoogleDrivePickerStore::Services{});
    const GoogleDriveFilesResponse listing = driveBenchListing();
    const GoogleDriveFilesResponse page = driveBenchPage();
    QListView view;
    GoogleDriveFileModel model(&store);
    GoogleDriveFileRow row(&model, nullptr);
    // The view owns neither the model nor the delegate; both live on the stack for the whole
    // benchmark.
    view.setModel(&model);
    view.setItemDelegate(&row);
    store.applyListing(listing, true);
    driveBenchShow(view);
    qint64 painted = 0;
    qint64 appended = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the 5,000 files off the clock. The repaint below settles what the reset left to
        // draw before the paint count is read, so only the append's painting is counted.
        store.applyListing(listing, true);
        QApplication::processEvents();
        view.viewport()->repaint();
        const qint64 before = row.paintCount();
        state.ResumeTiming();
        store.applyListing(page, false);
        view.doItemsLayout(); // what the view's delayed layout does with the inserted rows
        // repaint() draws at once, where update() would only post an event that could fall outside
        // the measured time.
        view.viewport()->repaint();
        state.PauseTiming();
        painted += row.paintCount() - before;
        // Comes to 90 when the store drops the 10 repeats, and to 100 if it lets them in.
        appended += store.files().size() - kDriveListed;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["rows_painted_per_append"] = painted / n;
    state.counters["rows_added_per_append"] = appended / n;
    state.counters["rows_listed"] = double(store.files().size());
}
BENCHMARK(BM_DrivePageAppend)->Unit(benchmark::kMillisecond);

void BM_BareListAppend(benchmark::State& state)
{
    QStandardItemModel model;
    const GoogleDriveFilesResponse listing = driveBenchListing();
    const GoogleDriveFilesResponse page = driveBenchPage();
    // The model takes ownership of the items, so nothing here deletes them.
    for (const GoogleDriveFile& f : listing.files) model.appendRow(new QStandardItem(f.name));
    QListView view;
    view.setModel(&model);
    driveBenchShow(view);
    for (auto _ : state) {
        state.PauseTiming();
        // Removes what the previous pass added, 100 rows. On the first pass the count is 0 and
        // nothing changes.
        model.removeRows(kDriveListed, model.rowCount() - kDriveListed);
        QApplication::processEvents();
        view.viewport()->repaint();
        state.ResumeTiming();
        // Nothing is checked for repeats here, so all 100 rows go in, one insertion each, and the
        // list ends at 5,100. Making the items is part of the measured time.
        for (const GoogleDriveFile& f : page.files) model.appendRow(new QStandardItem(f.name));
        view.doItemsLayout();
        view.viewport()->repaint();
    }
    state.counters["rows_listed"] = double(model.rowCount());
}
BENCHMARK(BM_BareListAppend)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_DrivePageAppend, BM_BareListAppend);

/// One scroll step of 400 px through the 5,000 rows and its repaint.
void BM_DriveScroll(benchmark::State& state)
{
    GoogleDrivePickerStore store(driveBenchClient(), GoogleDrivePickerStore::Services{});
    QListView view;
    GoogleDriveFileModel model(&store);
    GoogleDriveFileRow row(&model, nullptr);
    view.setModel(&model);
    view.setItemDelegate(&row);
    store.applyListing(driveBenchListing(), true);
    driveBenchShow(view);
    QScrollBar* bar = view.verticalScrollBar();
    // Read after the view is shown, so the first paint is left out of the average.
    const qint64 before = row.paintCount();
    qint64 steps = 0;
    for (auto _ : state) {
        // Starts again at the top when a step would reach the end. With a maximum of 1,000 the
        // positions are 400, 800, 0, 400 and so on.
        bar->setValue(bar->value() + 400 >= bar->maximum() ? 0 : bar->value() + 400);
        view.viewport()->repaint();
        ++steps;
    }
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, view.viewport()->width(), 0);
    // Only the width is given; the height comes from the delegate's own hint for the first row.
    const int rowHeight = row.sizeHint(option, model.index(0)).height();
    // Close to `rows_on_screen` when only visible rows are drawn; a row cut off at an edge counts
    // as a full paint. The lower bound of 1 avoids dividing by zero.
    state.counters["rows_painted_per_step"] = double(row.paintCount() - before) / double(std::max<qint64>(1, steps));
    state.counters["rows_on_screen"] = double(view.viewport()->height()) / double(rowHeight);
    state.counters["rows_listed"] = double(model.rowCount());
}
BENCHMARK(BM_DriveScroll)->Unit(benchmark::kMicrosecond);

} // namespace
