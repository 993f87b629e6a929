/*
 * Wires a store of CLI update states into the CLIs settings page. The constructor makes the store,
 * the closure from `updatePill` lets the page's rows read their pill titles from it, and `attach`
 * fills two of the page's places and connects the signals both ways. Data then flows in two loops:
 * showing the page loads versions into the store, whose signals redraw the rows, and the page's
 * list store hands each new matrix on to the card. A pressed pill runs one update as a task of the
 * application and reloads the list through the page if the page is still there.
 */
#include "TolvaneKit/views/cliupdates/CLIUpdatesPageParts.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/ConsoleSecondaryButton.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/clisignin/CLISignInListStore.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdatePillFace.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdatesStore.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"
#include "TolvaneKit/views/cliupdates/CLIAutoUpdateControls.h"
#include "TolvaneKit/views/cliupdates/CLIStartupArgsSettingsView.h"
#include "TolvaneKit/views/cliupdates/CLIUpdatesCardView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// The store is built from `m_services`, not from the parameter, which has been moved from by then.
// This works because `m_services` is declared before `m_store` in the class, so keep that order.
CLIUpdatesPageParts::CLIUpdatesPageParts(Services services)
    : m_services(std::move(services)), m_store(new CLIUpdatesStore(m_services.client, m_services.clock, this))
{
}

std::function<std::optional<QString>(const CLISignInRow&)> CLIUpdatesPageParts::updatePill() const
{
    QPointer<CLIUpdatesStore> store = m_store;
    // The closure is handed to the page and may be called at any later time, so it holds a guarded
    // pointer to the store and not `this`. With the store gone a row simply has no pill.
    return [store](const CLISignInRow& row) -> std::optional<QString> {
        if (!store) return std::nullopt;
        const CLIUpdatePillFace face = CLIUpdatePillFace::of(row.version, store->latestVersion(row.target.cli), store->state(row.target));
        using Kind = CLIUpdatePillFace::Kind;
        // The quiet notes stay off the row; the states of a run show.
        if (face.kind == Kind::none || face.kind == Kind::upToDateNote || face.kind == Kind::upToDate) return std::nullopt;
        // The title is worked out afresh on each call, so a row shows a new state only once it is
        // asked again; the `refreshRows` connections in `attach` see to that.
        return face.title;
    };
}

void CLIUpdatesPageParts::attach(CLISignInSettingsView* page)
{
    m_page = page;
    m_watched = page;
    // From here the page deletes the parts, and with them the store, which is their child. The raw
    // `m_watched` therefore stays valid for as long as the filter can be called.
    setParent(page);
    page->installEventFilter(this);

    CLIUpdatesCardView::Options options;
    options.highlightedSetting = m_services.highlightedSetting;
    options.brand = m_services.brand;
    // The page's own block is tried first. A missing factory and a factory that returns null both
    // end in the kit's controls, so the card is given a widget in either case.
    options.autoUpdateContent = m_services.autoUpdateContent ? m_services.autoUpdateContent(m_store) : nullptr;
    if (!options.autoUpdateContent) options.autoUpdateContent = new CLIAutoUpdateControls(m_store);
    QPointer<CLISignInSettingsView> pageRef = page;
    options.onRefreshMatrix = [pageRef]() -> QCoro::Task<void> {
        // The list store lives with the page: reload it while it is there.
        if (!pageRef || !pageRef->store()) co_return;
        // The page is looked up when the run ends, not when it starts: if it was closed meanwhile,
        // the reload is skipped and the run still counts as finished.
        QPointer<CLISignInListStore> list = pageRef->store();
        auto reloading = list->reloadAfterChange();
        co_await std::move(reloading);
    };
    // The page may not have made its list store yet. The card then starts without a matrix and
    // gets one from `follow` when `storeMade` arrives.
    m_card = new CLIUpdatesCardView(m_store, page->store() ? page->store()->matrix() : std::nullopt, options);
    page->setSlotContent(CLISignInSettingsView::Slot::updates, m_card);

    auto* all = new QWidget;
    all->setObjectName(QStringLiteral("cli-all-settings"));
    auto* column = new QVBoxLayout(all);
    column->setContentsMargins(0, 4, 0, 0);
    auto* open = new ConsoleSecondaryButton(QStringLiteral("Settings for all CLIs"), 1, all);
    open->setObjectName(QStringLiteral("cli-all-settings-open"));
    open->setAccessibleName(QStringLiteral("Settings for all CLIs"));
    connect(open, &QAbstractButton::clicked, this, &CLIUpdatesPageParts::openAllSettings);
    column->addWidget(open);
    column->addWidget(clisignin::textLine(QStringLiteral("Startup and resume arguments, session import and the daily update"),
                                          QStringLiteral("cli-all-settings-caption"), ConsolePalette::muted, 0.8, QFont::Normal, all));
    page->setSlotContent(CLISignInSettingsView::Slot::allSettings, all);

    connect(page, &CLISignInSettingsView::updateRequested, this, &CLIUpdatesPageParts::updatePressed);
    connect(page, &CLISignInSettingsView::storeMade, this, &CLIUpdatesPageParts::follow);
    // A pill depends on the latest version and on the state of its cell, so a change of either has
    // to redraw the rows.
    for (auto signal : {&CLIUpdatesStore::latestByCLIChanged, &CLIUpdatesStore::cellStatesChanged})
        connect(m_store, signal, page, &CLISignInSettingsView::refreshRows);
    // Covers a page whose list store existed before `attach`, for which no `storeMade` may come
    // any more. Without a store it does nothing.
    follow();
}

void CLIUpdatesPageParts::follow()
{
    if (!m_page || !m_page->store()) return;
    CLISignInListStore* list = m_page->store();
    // `follow` can run more than once for the same list store, from `attach` and from `storeMade`.
    // The unique connection keeps one change from setting the card's matrix twice.
    connect(list, &CLISignInListStore::matrixChanged, this, &CLIUpdatesPageParts::matrixChanged, Qt::UniqueConnection);
    // The signal tells of later changes only, so the matrix that is there already is passed on by
    // hand.
    matrixChanged();
}

void CLIUpdatesPageParts::matrixChanged()
{
    if (m_card && m_page && m_page->store()) m_card->setMatrix(m_page->store()->matrix());
}

bool CLIUpdatesPageParts::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched) {
        // Events are only observed here: the call to the base class at the end lets them go on to
        // the page.
        if (event->type() == QEvent::Show) loadOnShow();
        else if (event->type() == QEvent::Hide && m_appear) {
            m_appear->cancel();
            m_appear.reset();
        }
    }
    return QObject::eventFilter(watched, event);
}

void CLIUpdatesPageParts::loadOnShow()
{
    // A second show without a hide between them replaces the running load, so two loads do not go
    // on side by side.
    if (m_appear) m_appear->cancel();
    CLIUpdatesStore* store = m_store;
    m_appear = OwnedTask::start(this, QStringLiteral("cli updates page load"), [store](CancellationToken token) -> QCoro::Task<void> {
        auto latest = store->loadLatest(token);
        // Both requests are started before either is awaited, so they overlap: with answers after
        // 300 ms and 500 ms the load takes about 500 ms, not 800.
        auto automatic = store->loadAutoUpdate(token); // both at once
        co_await std::move(latest);
        co_await std::move(automatic);
    });
}

void CLIUpdatesPageParts::updatePressed(const CLISignInTarget& target)
{
    if (!m_page || !m_page->store()) return;
    // Stays empty if no row matches the target, for example when the list changed between drawing
    // and press. The face is then judged without an installed version.
    std::optional<QString> installed;
    for (const CLISignInMachine& machine : m_page->store()->machines())
        for (const CLISignInRow& row : machine.rows)
            if (row.target == target) installed = row.version;
    // The face is computed again from the present state, since the pill that was pressed may be
    // out of date. A face that cannot be pressed starts nothing.
    if (!CLIUpdatePillFace::of(installed, m_store->latestVersion(target.cli), m_store->state(target)).pressable()) return;
    QPointer<CLIUpdatesStore> store = m_store;
    QPointer<CLISignInSettingsView> pageRef = m_page;
    // The application owns the task, so closing the page does not end the update. For that reason
    // the closure captures guarded pointers and a copy of the target, and never `this`.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("cli update of one cell"),
                     [store, target, pageRef](CancellationToken token) -> QCoro::Task<void> {
                         if (!store) co_return;
                         auto running = store->updateOne(target, CLIUpdatesStore::pollIntervalMs, [pageRef]() -> QCoro::Task<void> {
                             if (!pageRef || !pageRef->store()) co_return;
                             QPointer<CLISignInListStore> list = pageRef->store();
                             auto reloading = list->reloadAfterChange();
                             co_await std::move(reloading);
                         }, token);
                         co_await std::move(running);
                     });
}

void CLIUpdatesPageParts::openAllSettings()
{
    if (!m_page) return;
    // One sheet at a time: a further press brings the open one to the front.
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("cli-all-settings-sheet"));
    frame->setAccessibleName(QStringLiteral("Settings for all CLIs"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 8, 8, 12);
    layout->addWidget(new CLIStartupArgsSettingsView(m_services.client, m_services.errors, frame), 1);
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("sheet-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    layout->addWidget(done, 0, Qt::AlignRight);
    frame->resize(680, 640);
    m_sheet = new SheetWindow(frame, m_page->window());
    // Closing deletes the sheet, which clears the guarded `m_sheet`; the next press then builds a
    // new one. "Done" goes through `accept`, which honours this attribute too.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(done, &QPushButton::clicked, m_sheet, &QDialog::accept);
    m_sheet->present();
}

} // namespace tolvane
