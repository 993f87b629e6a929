/*
 * Shows the state of an update run and lets the user start one. The constructor builds the fixed
 * parts once and connects the flow's `changed` signal to `refresh`, which reads the whole state
 * again, hides the lines that do not apply and rebuilds the machine blocks from nothing. The sheet
 * keeps no copy of the run, so one opened halfway through shows the same as one that was there
 * from the start. The button only asks the flow to run; the visible change comes back through the
 * signal.
 */
#include "TolvaneMac/fleetsheets/UpdateAllSheet.h"

#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneMac/fleetsheets/FleetSheetParts.h"
#include "TolvaneMac/fleetsheets/FleetSheetTexts.h"
#include "TolvaneMac/fleetsheets/UpdateAllFlow.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

DynamicColor updateToneColor(FleetSheetTexts::UpdateTone tone)
{
    switch (tone) {
    case FleetSheetTexts::UpdateTone::blue: return SystemColors::blue;
    case FleetSheetTexts::UpdateTone::green: return SystemColors::green;
    case FleetSheetTexts::UpdateTone::secondary: return SystemColors::secondary;
    case FleetSheetTexts::UpdateTone::red: return SystemColors::red;
    }
    // Reached only by a value that no case names; it shows red.
    return SystemColors::red;
}

/// One machine of the run: its name, its error or wait line, a row per CLI.
QWidget* machineUpdateBlock(const CLIUpdateMachine& machine, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("update-machine-") + machine.key);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* name = new QLabel(machine.machine, block);
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    name->setFont(bold);
    column->addWidget(name);
    // An error takes the place of the wait line, and the wait line appears only while there are no
    // results. Result rows follow in both cases, so a machine with an error and two results shows
    // the error and then two rows.
    if (machine.error) {
        auto* error = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), SystemColors::red, *machine.error, block);
        error->setCaption(true);
        error->setSelectable(true);
        column->addWidget(error);
    } else if (machine.results.isEmpty()) {
        column->addWidget(FleetSheetParts::caption(FleetSheetTexts::machineWaitLine(machine.state), block, true));
    }
    for (const CLIUpdateResult& result : machine.results) {
        auto* row = new QWidget(block);
        row->setObjectName(QStringLiteral("update-row-") + machine.key + QLatin1Char('-') + result.cli);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        const FleetSheetTexts::UpdateRowLook look = FleetSheetTexts::updateLook(result.status);
        auto* mark = new SymbolView(look.symbol, 11, updateToneColor(look.tone), row);
        mark->setObjectName(QStringLiteral("update-mark"));
        h->addWidget(mark, 0, Qt::AlignVCenter);
        auto* cli = new QLabel(result.cli, row);
        cli->setTextFormat(Qt::PlainText);
        // The fixed width makes the version texts start at the same place in each row, whatever
        // the length of the CLI key.
        cli->setFixedWidth(72);
        h->addWidget(cli, 0, Qt::AlignTop);
        auto* version = FleetSheetParts::caption(FleetSheetTexts::versionLine(result), row, true);
        version->setObjectName(QStringLiteral("update-version"));
        version->setTextInteractionFlags(Qt::TextSelectableByMouse);
        h->addWidget(version, 1);
        // Gives the row one name that joins key and version text, as the two are separate labels.
        row->setAccessibleName(result.cli + QStringLiteral(": ") + FleetSheetTexts::versionLine(result));
        column->addWidget(row);
    }
    return block;
}

} // namespace

UpdateAllSheet::UpdateAllSheet(UpdateAllFlow& flow, QWidget* parent)
    : QWidget(parent)
    , m_flow(&flow)
{
    setObjectName(QStringLiteral("update-all-sheet"));
    setFixedSize(620, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* close = FleetSheetParts::closeButton(this);
    column->addLayout(FleetSheetParts::header(FleetSheetParts::title(QStringLiteral("Update all CLIs"), 1.25, this), close));
    column->addWidget(FleetSheetParts::caption(
        QStringLiteral("Runs each machine's updater: this Mac, the server and the Windows laptop, in parallel."), this, true));
    // Built once with its final text; `refresh` shows it only during a run.
    m_activity = FleetSheetParts::caption(QStringLiteral("\u25CC Updating\u2026 this takes a while; the window stays usable."), this, false);
    m_activity->setObjectName(QStringLiteral("update-activity"));
    column->addWidget(m_activity);
    m_summary = new SymbolLabel(QString(), SystemColors::primary, QString(), this);
    m_summary->setObjectName(QStringLiteral("update-summary"));
    QFont headline = m_summary->label()->font();
    headline.setWeight(QFont::DemiBold);
    m_summary->label()->setFont(headline);
    column->addWidget(m_summary);
    m_error = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), SystemColors::red, QString(), this);
    m_error->setObjectName(QStringLiteral("update-error"));
    m_error->setCaption(true);
    m_error->setSelectable(true);
    column->addWidget(m_error);
    m_finished = FleetSheetParts::caption(QString(), this, true);
    m_finished->setObjectName(QStringLiteral("update-finished"));
    column->addWidget(m_finished);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("update-machines"));
    scroll->setAccessibleName(QStringLiteral("Machines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    m_blocks = new QVBoxLayout(list);
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(14);
    // The stretch stays last and takes the spare height, so a short list sits at the top. Blocks
    // are inserted before it.
    m_blocks->addStretch(1);
    scroll->setWidget(list);
    // The scroll area is the part that gives way: the sheet's size is fixed, so long results
    // scroll instead of pushing the button out.
    column->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("update-now"));
    m_button->setDefault(true);
    footer->addWidget(m_button);
    column->addLayout(footer);

    connect(m_button, &QPushButton::clicked, this, [this] {
        // The flow is held by a guarded pointer, so a click after it is gone does nothing.
        if (m_flow) m_flow->run();
    });
    connect(&flow, &UpdateAllFlow::changed, this, &UpdateAllSheet::refresh);
    // The signal reports later changes only, so the present state has to be read once here.
    refresh();
}

// Collects the blocks from the layout itself, so there is no second list to keep in step. The
// trailing stretch has no widget and is skipped.
QList<QWidget*> UpdateAllSheet::blocks() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_blocks->count(); ++i)
        if (QWidget* w = m_blocks->itemAt(i)->widget()) out.append(w);
    return out;
}

void UpdateAllSheet::refresh()
{
    UpdateAllFlow* flow = m_flow.data();
    if (!flow) return;
    m_activity->setVisible(flow->running());
    const std::optional<CLIUpdateOperation>& op = flow->operation();
    // There is no operation before the first start answer, nor after a start that failed, so the
    // summary is hidden then and its old text does not matter.
    m_summary->setVisible(op.has_value());
    if (op) {
        const bool failures = op->hasFailures();
        m_summary->setText(op->summary());
        m_summary->setSymbol(FleetSheetTexts::summarySymbol(failures, op->isRunning()));
        m_summary->setColor(failures ? SystemColors::red : SystemColors::primary);
    }
    m_error->setText(flow->error().value_or(QString()));
    m_error->setVisible(flow->error().has_value());
    m_finished->setText(flow->finishedLine());
    m_finished->setVisible(!flow->finishedLine().isEmpty());
    // The blocks are deleted at once, not later, because the inserts below count positions from an
    // emptied layout. `blocks` returns its own list, so deleting while looping over it is fine.
    // With three machines the new blocks go to positions 0, 1 and 2 and the stretch ends up at 3.
    // Pointers from an earlier `blocks` call are invalid after this.
    for (QWidget* block : blocks()) delete block;
    if (op)
        for (qsizetype i = 0; i < op->machines.size(); ++i)
            m_blocks->insertWidget(int(i), machineUpdateBlock(op->machines.at(i), m_blocks->parentWidget()));
    const QString title = flow->running() ? QStringLiteral("Updating\u2026") : QStringLiteral("Update now");
    m_button->setText(title);
    m_button->setAccessibleName(title);
    // Matches `UpdateAllFlow::run`, which ignores a request while a run is going.
    m_button->setEnabled(!flow->running());
}

} // namespace tolvane
