/*
 * Shows the CLI updates held by a CLIUpdatesStore and starts new ones from its buttons. The
 * constructor builds a lasting frame once, and rebuild refills only the dynamic area in it with a
 * header, the results of the last run over all CLIs and one row per CLI. Data flows one way: a
 * click starts a task on the store, the store's change signals call rebuild, and rebuild reads
 * everything from the store again. A new matrix or a change between the narrow and the wide layout
 * also ends in rebuild, so the widgets in the dynamic area hold no state worth keeping.
 */
#include "TolvaneKit/views/cliupdates/CLIUpdatesCardView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/ConsolePrimaryButton.h"
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/components/cli/CLIBadgeView.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/cli/CLIVersionCompare.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdatesStore.h"
#include "TolvaneKit/views/clisignin/CLISignInPill.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"
#include "TolvaneKit/views/cliupdates/CLIUpdateCapsules.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Maps a result's status word to the text of its line. The known words are tested first, then the
// unsupported case, and an unknown status is shown as it came, so it stays visible instead of
// leaving an empty line.
QString cliUpdatesResultText(const CLIUpdateResult& result)
{
    const QString& s = result.status;
    if (s == QLatin1String("updated")) {
        const std::optional<QString> after = CLIVersionCompare::plain(result.after);
        // The version is named only if it can be both reduced to its plain form and parsed; a
        // missing or odd value gives just "Updated".
        return after && CLIVersionCompare::parse(after) ? QStringLiteral("Updated to v") + *after : QStringLiteral("Updated");
    }
    if (s == QLatin1String("latest") || s == QLatin1String("current")) return QStringLiteral("Up to date");
    if (s == QLatin1String("missing")) return QStringLiteral("Not installed");
    // The failure's own detail is preferred; "Failed" is used only when the result carries none.
    if (s == QLatin1String("failed")) return result.detail.value_or(QStringLiteral("Failed"));
    if (result.isUnsupported()) return result.unsupportedText();
    return s;
}

// Falls back to the version string as received when it has no plain form, so the row still shows
// something after the "v".
QString cliUpdatesVersionText(const QString& latest)
{
    return QStringLiteral("v") + CLIVersionCompare::plain(latest).value_or(latest);
}

} // namespace

CLIUpdatesCardView::CLIUpdatesCardView(CLIUpdatesStore* updates, std::optional<HarnessMatrix> matrix, Options options, QWidget* parent)
    : QWidget(parent), m_updates(updates), m_matrix(std::move(matrix)), m_options(std::move(options))
{
    setObjectName(QStringLiteral("cli-updates-card"));
    setAccessibleName(QStringLiteral("CLI updates"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(12);
    // Only this widget's contents are thrown away by rebuild. The divider and the automatic-update
    // content lie outside it and so keep their state, such as focus or half-typed input, through
    // store changes.
    m_dynamic = new QWidget(body);
    m_dynamicLayout = new QVBoxLayout(m_dynamic);
    m_dynamicLayout->setContentsMargins(0, 0, 0, 0);
    m_dynamicLayout->setSpacing(12);
    column->addWidget(m_dynamic);
    auto* divider = new QFrame(body);
    divider->setObjectName(QStringLiteral("cli-updates-divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    if (m_options.autoUpdateContent) {
        // The supplied widget becomes a child of the card's body and is destroyed with it, so the
        // caller must not delete it afterwards or place it elsewhere.
        m_options.autoUpdateContent->setParent(body);
        column->addWidget(m_options.autoUpdateContent);
    }
    m_highlight = new SettingsV2SettingHighlight(settingID, body, m_options.highlightedSetting, this);
    outer->addWidget(m_highlight);
    outer->addStretch(1);

    // Each of these signals leads to the same full rebuild, which rereads the store, so the order
    // in which they arrive does not matter. The list works because the signals share one member
    // function type. Without a store nothing is connected, and the dynamic area stays empty.
    if (m_updates) {
        for (auto signal : {&CLIUpdatesStore::latestByCLIChanged, &CLIUpdatesStore::latestLoadingChanged, &CLIUpdatesStore::latestErrorChanged,
                            &CLIUpdatesStore::runningAllChanged, &CLIUpdatesStore::allOperationChanged, &CLIUpdatesStore::allErrorChanged,
                            &CLIUpdatesStore::cliStatesChanged})
            connect(m_updates, signal, this, &CLIUpdatesCardView::rebuild);
    }
    rebuild();
}

void CLIUpdatesCardView::setMatrix(std::optional<HarnessMatrix> matrix)
{
    // An equal matrix is dropped, so a periodic refresh that brings nothing new does not replace
    // the buttons.
    if (m_matrix == matrix) return;
    m_matrix = std::move(matrix);
    rebuild();
}

void CLIUpdatesCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 459 stacks the parts and 460 sets them side by side.
    const bool stacked = width() < 460;
    // Rebuilds only when the threshold is crossed: shrinking from 500 to 470 changes nothing,
    // going on to 450 rebuilds once. Rebuilding on each resize event would recreate the widgets
    // all through a drag, and new contents can themselves cause further resizes.
    if (stacked == m_stacked) return;
    m_stacked = stacked;
    rebuild();
}

// Empties the dynamic area and fills it from the store's present state. The header is there
// whenever a store is, the results need an operation over all CLIs, and the rows need at least one
// CLI to list.
void CLIUpdatesCardView::rebuild()
{
    // takeAt hands over the layout item but not its widget, so both are released here. The widget
    // goes through deleteLater because a store signal may arrive while a button inside it is still
    // delivering its click; hiding it first keeps old and new contents from showing together.
    while (QLayoutItem* item = m_dynamicLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old button is on its way to deletion, and buildHeader creates a new one only when there
    // are rows, so the pointer must not keep its old value.
    m_updateAll = nullptr;
    if (!m_updates) return;
    m_dynamicLayout->addWidget(buildHeader(m_dynamic));
    if (m_updates->allOperation()) m_dynamicLayout->addWidget(buildResults(m_dynamic));
    if (!m_updates->updateRows(m_matrix).isEmpty()) m_dynamicLayout->addWidget(buildRows(m_dynamic));
}

// Builds the summary line, the button for updating everything and up to two error captions. It
// sets m_updateAll as a side effect, and it needs a store, which rebuild has checked.
QWidget* CLIUpdatesCardView::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("cli-updates-header"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* summary = new QWidget(header);
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(8);
    if (m_updates->latestLoading()) {
        auto* spinner = new ActivitySpinner(summary, 12);
        spinner->setObjectName(QStringLiteral("cli-updates-summary-spinner"));
        summaryRow->addWidget(spinner);
    }
    summaryRow->addWidget(clisignin::textLine(m_updates->summaryLine(m_matrix), QStringLiteral("cli-updates-summary"), ConsolePalette::text,
                                              0.95, QFont::Normal, summary), 1);

    const bool hasRows = !m_updates->updateRows(m_matrix).isEmpty();
    // Without rows there is nothing to update, so the summary stands alone and m_updateAll stays
    // null.
    if (!hasRows) {
        column->addWidget(summary);
    } else {
        const bool running = m_updates->runningAll();
        m_updateAll = new ConsolePrimaryButton(running ? QStringLiteral("Updating\u2026") : QStringLiteral("Update all"), header);
        m_updateAll->setObjectName(QStringLiteral("cli-updates-update-all"));
        m_updateAll->setAccessibleName(m_updateAll->text());
        // The button is disabled during a run, so a second run cannot be started from here; the
        // runningAllChanged signal brings it back through rebuild.
        m_updateAll->setEnabled(!running);
        connect(m_updateAll, &QAbstractButton::clicked, this, &CLIUpdatesCardView::startUpdateAll);
        if (m_stacked) {
            column->addWidget(summary);
            m_updateAll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            column->addWidget(m_updateAll);
        } else {
            auto* line = new QHBoxLayout;
            line->setSpacing(12);
            line->addWidget(summary, 1);
            line->addSpacing(8);
            line->addWidget(m_updateAll);
            column->addLayout(line);
        }
    }
    // The two errors are independent and can appear together, the one about the latest versions
    // above the one about the run.
    if (const auto& error = m_updates->latestError())
        column->addWidget(cliupdates::dangerCaption(*error, QStringLiteral("cli-updates-latest-error"), header));
    if (const auto& error = m_updates->allError())
        column->addWidget(cliupdates::dangerCaption(*error, QStringLiteral("cli-updates-all-error"), header));
    return header;
}

// Lists the outcome of the run over all CLIs, machine by machine. The operation must be present,
// as it is dereferenced at once; rebuild calls this only after checking it.
QWidget* CLIUpdatesCardView::buildResults(QWidget* parent)
{
    const CLIUpdateOperation& op = *m_updates->allOperation();
    auto* results = new QWidget(parent);
    results->setObjectName(QStringLiteral("cli-updates-results"));
    auto* column = new QVBoxLayout(results);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    // A running operation shows its results as they come in, with the spinner in front of the
    // summary; each new operation state redraws the list.
    if (op.isRunning()) head->addWidget(new ActivitySpinner(results, 12));
    QLabel* summary = clisignin::textLine(op.summary(), QStringLiteral("cli-updates-results-summary"),
                                          op.hasFailures() ? ConsolePalette::danger : ConsolePalette::muted, 0.85, QFont::Medium, results);
    head->addWidget(summary, 1);
    column->addLayout(head);
    for (const CLIUpdateMachine& machine : op.machines) {
        // An error of the machine as a whole does not replace its results: a machine with an error
        // and two results gives three lines.
        if (machine.error)
            column->addWidget(cliupdates::dangerCaption(machine.machine + QStringLiteral(": ") + *machine.error,
                                                        QStringLiteral("cli-updates-machine-error-") + machine.key, results));
        for (const CLIUpdateResult& result : machine.results) {
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            line->addWidget(cliupdates::mutedCaption(machine.machine + QStringLiteral(" \u00B7 ") + result.cli,
                                                     QStringLiteral("cli-updates-result-name-") + machine.key + QLatin1Char('-') + result.cli, results));
            line->addSpacing(4);
            // The name joins the machine's key and the CLI, because the same CLI can occur on
            // several machines and its name alone would not tell the lines apart.
            const QString id = QStringLiteral("cli-updates-result-") + machine.key + QLatin1Char('-') + result.cli;
            // Only the "failed" status is drawn as an error; missing or unsupported CLIs stay
            // muted, since no update went wrong there.
            QLabel* text = result.status == QLatin1String("failed") ? cliupdates::dangerCaption(cliUpdatesResultText(result), id, results)
                                                                    : cliupdates::mutedCaption(cliUpdatesResultText(result), id, results);
            text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(text, 1);
            column->addLayout(line);
        }
    }
    return results;
}

// Builds one entry per CLI that the store lists for the matrix: badge, name with latest version,
// machines, and an action that depends on that CLI's own update state. An entry's widgets are made
// first and arranged at the end, as the narrow and wide forms differ only in their layout.
QWidget* CLIUpdatesCardView::buildRows(QWidget* parent)
{
    auto* rows = new QWidget(parent);
    rows->setObjectName(QStringLiteral("cli-updates-rows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const CLIUpdateRow& row : m_updates->updateRows(m_matrix)) {
        const CellUpdateState state = m_updates->stateForCLI(row.cli);
        auto* entry = new QWidget(rows);
        entry->setObjectName(QStringLiteral("cli-updates-row-") + row.cli);
        entry->setAccessibleName(row.label);
        // The brand callback is optional; without one the badge is gray, as calling an empty
        // function would throw.
        auto* badge = new CLIBadgeView(CLIKind(row.cli), 24, m_options.brand ? m_options.brand(CLIKind(row.cli)) : QColor(Qt::gray), {}, entry);
        auto* labels = new QWidget(entry);
        auto* labelColumn = new QVBoxLayout(labels);
        labelColumn->setContentsMargins(0, 0, 0, 0);
        labelColumn->setSpacing(2);
        auto* title = new QHBoxLayout;
        title->setSpacing(6);
        QLabel* name = clisignin::textLine(row.label, QStringLiteral("cli-updates-row-label-") + row.cli, ConsolePalette::text, 0.95, QFont::Medium, labels);
        name->setWordWrap(false);
        title->addWidget(name);
        title->addWidget(cliupdates::mutedCaption(cliUpdatesVersionText(row.latestVersion), QStringLiteral("cli-updates-row-version-") + row.cli, labels));
        title->addStretch(1);
        labelColumn->addLayout(title);
        QLabel* machines = clisignin::textLine(row.machineLabels.join(QStringLiteral(", ")), QStringLiteral("cli-updates-row-machines-") + row.cli,
                                               ConsolePalette::muted, 0.85, QFont::Normal, labels);
        labelColumn->addWidget(machines);

        auto* action = new QWidget(entry);
        action->setObjectName(QStringLiteral("cli-updates-row-action-") + row.cli);
        auto* actionColumn = new QVBoxLayout(action);
        actionColumn->setContentsMargins(0, 0, 0, 0);
        actionColumn->setSpacing(4);
        const Qt::Alignment edge = m_stacked ? Qt::AlignLeft : Qt::AlignRight;
        // Shared by the idle and failed states, so "Update" and "Retry" start the same operation
        // and differ only in their title. The reference captures are fine because the lambda is
        // called only within this pass of the loop.
        const auto addUpdate = [&](const QString& title) {
            auto* pill = new CLISignInPill(title, true, false, QStringLiteral("cli-updates-row-update-") + row.cli, action);
            if (m_stacked) pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            actionColumn->addWidget(pill, 0, m_stacked ? Qt::Alignment() : edge);
            // The click handler outlives this loop, so it takes copies of the row and the refresh
            // callback, and a guarded pointer that turns null if the store is destroyed.
            QPointer<CLIUpdatesStore> store = m_updates;
            const auto refresh = m_options.onRefreshMatrix;
            connect(pill, &QPushButton::clicked, this, [store, refresh, row] {
                // The task is given the application object rather than the pill or the card: the
                // update's own state change replaces the pill, and the card may be closed while
                // the store is still polling.
                OwnedTask::start(QCoreApplication::instance(), QStringLiteral("cli update of one CLI"),
                                 [store, refresh, row](CancellationToken token) -> QCoro::Task<void> {
                                     // The store may be gone by the time the task runs; then there
                                     // is nothing to update and the task ends quietly.
                                     if (!store) co_return;
                                     auto running = store->updateCLI(row, CLIUpdatesStore::pollIntervalMs, refresh, token);
                                     co_await std::move(running);
                                 });
            });
        };
        using K = CellUpdateState::Kind;
        switch (state.kind) {
        case K::idle: addUpdate(QStringLiteral("Update")); break;
        case K::updating: actionColumn->addWidget(cliupdates::updatingCapsule(QStringLiteral("cli-updates-row-updating-") + row.cli, action), 0, edge); break;
        case K::updated:
            actionColumn->addWidget(cliupdates::updatedBadge(QStringLiteral("Updated"), QStringLiteral("cli-updates-row-updated-") + row.cli, false, action), 0, edge);
            break;
        case K::failed: {
            addUpdate(QStringLiteral("Retry"));
            QLabel* message = cliupdates::dangerCaption(state.message, QStringLiteral("cli-updates-row-message-") + row.cli, action);
            message->setAlignment(m_stacked ? Qt::AlignLeft : Qt::AlignRight);
            // Beside the labels the message asks for at least 220, or the stretching labels could
            // squeeze it into a sliver. Stacked, it has the full width to itself and may shrink
            // with the card.
            message->setMinimumWidth(m_stacked ? 0 : 220);
            actionColumn->addWidget(message);
            break;
        }
        case K::upToDate:
            actionColumn->addWidget(cliupdates::mutedCaption(QStringLiteral("Up to date"), QStringLiteral("cli-updates-row-up-to-date-") + row.cli, action), 0, edge);
            break;
        }

        // In the narrow form the action moves below the badge and labels, so a full-width pill
        // does not compete with the name for space.
        if (m_stacked) {
            auto* stack = new QVBoxLayout(entry);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(8);
            auto* top = new QHBoxLayout;
            top->setSpacing(10);
            top->addWidget(badge);
            top->addWidget(labels, 1);
            stack->addLayout(top);
            stack->addWidget(action);
        } else {
            auto* line = new QHBoxLayout(entry);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(10);
            line->addWidget(badge, 0, Qt::AlignVCenter);
            // The stretch of 1 gives the labels the spare width and thereby pushes the action to
            // the right edge.
            line->addWidget(labels, 1);
            line->addSpacing(8);
            line->addWidget(action, 0, Qt::AlignVCenter);
        }
        column->addWidget(entry);
    }
    return rows;
}

// Starts the run over all CLIs in the same way as a single row's pill: the task holds a guarded
// store pointer and its own copy of the refresh callback, and uses nothing of the card. Progress
// and errors come back through the store's signals, not through the task's result.
void CLIUpdatesCardView::startUpdateAll()
{
    QPointer<CLIUpdatesStore> store = m_updates;
    const auto refresh = m_options.onRefreshMatrix;
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("cli update all"), [store, refresh](CancellationToken token) -> QCoro::Task<void> {
        if (!store) co_return;
        auto running = store->updateAll(CLIUpdatesStore::pollIntervalMs, refresh, token);
        co_await std::move(running);
    });
}

} // namespace tolvane
