/*
 * Turns the failed results of one CLI update operation into a read-only, two-column table inside a
 * sheet frame. makeFrame asks CLIUpdateFailures for the rows once and hands them to a model that
 * keeps its own list, so an open sheet does not follow later changes of the operation. The view
 * then pulls counts, cells and headers from the model. rowCount and data have to agree on the
 * empty case, where one placeholder row stands in for the list.
 */
#include "TolvaneKit/views/cliupdates/CLIUpdateFailuresSheet.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

CLIUpdateFailuresModel::CLIUpdateFailuresModel(QList<CLIUpdateFailure> failures, QObject* parent)
    : QAbstractTableModel(parent), m_failures(std::move(failures))
{
}

int CLIUpdateFailuresModel::rowCount(const QModelIndex& parent) const
{
    // A flat table has no child items, so a valid parent gets zero rows; otherwise the same rows
    // would appear again below a cell.
    if (parent.isValid()) return 0;
    // An empty list still counts as one row, the placeholder that data fills in; three failures
    // give three rows.
    return m_failures.isEmpty() ? 1 : int(m_failures.size());
}

int CLIUpdateFailuresModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CLIUpdateFailuresModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    // This branch has to come before the at() call below: the placeholder's row 0 has no element
    // in the empty list.
    if (m_failures.isEmpty()) {
        if (role == Qt::DisplayRole && index.column() == nameColumn) return emptyText();
        return {};
    }
    const CLIUpdateFailure& failure = m_failures.at(index.row());
    if (role == IdRole) return failure.id;
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return index.column() == nameColumn ? failure.machine + QStringLiteral(" \u00B7 ") + failure.cli : failure.reason;
    return {};
}

QVariant CLIUpdateFailuresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == nameColumn ? QStringLiteral("Machine · CLI") : QStringLiteral("Reason");
}

namespace CLIUpdateFailuresSheet {

QWidget* makeFrame(const CLIUpdateOperation& operation)
{
    // Created without a parent, so the caller owns the frame; the table, its model and the button
    // are destroyed with it.
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("cli-update-failures-sheet"));
    frame->setAccessibleName(QStringLiteral("Failed updates"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(clisignin::textLine(QStringLiteral("Failed updates"), QStringLiteral("cli-update-failures-title"), ConsolePalette::text, 1.2,
                                          QFont::DemiBold, frame));
    const QList<CLIUpdateFailure> rows = CLIUpdateFailures::rows(operation, CLIUpdateFailures::registryMachineName,
                                                                 [](const QString& cli) { return CLIKind(cli).displayName(); });
    auto* table = new QTableView(frame);
    table->setObjectName(QStringLiteral("cli-update-failures-table"));
    table->setAccessibleName(QStringLiteral("Failed updates"));
    table->setModel(new CLIUpdateFailuresModel(rows, table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // The width can only be set once the model has supplied the columns. The last column stretches
    // over the rest: at 720 wide, less two margins of 16 and these 260, the reason gets roughly
    // 428.
    table->setColumnWidth(0, 260);
    table->setShowGrid(false);
    layout->addWidget(table, 1);
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("sheet-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    done->setDefault(true);
    layout->addWidget(done, 0, Qt::AlignRight);
    frame->setMinimumSize(700, 360);
    frame->resize(720, 380);
    return frame;
}

} // namespace CLIUpdateFailuresSheet
} // namespace tolvane
