#pragma once
// The "Failed updates" sheet of the daily CLI update's last run: a table of
// each failed machine and CLI ("<machine> · <CLI>") with its reason, or the
// one row "Failure details are not available.", and "Done". The table is a
// model over the operation's failure rows. Main thread.

#include "TolvaneKit/stores/cliupdates/CLIUpdateFailures.h"

#include <QtCore/QAbstractTableModel>
#include <QtWidgets/QWidget>

class QTableView;

namespace tolvane {

class CLIUpdateFailuresModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nameColumn, reasonColumn };
    enum Role { IdRole = Qt::UserRole + 1 };
    explicit CLIUpdateFailuresModel(QList<CLIUpdateFailure> failures, QObject* parent = nullptr);
    static QString emptyText() { return QStringLiteral("Failure details are not available."); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const QList<CLIUpdateFailure>& failures() const { return m_failures; }

private:
    QList<CLIUpdateFailure> m_failures;
};

namespace CLIUpdateFailuresSheet {

/// The sheet frame "cli-update-failures-sheet" (at least 700 × 360) with the
/// table "cli-update-failures-table" and "sheet-done".
QWidget* makeFrame(const CLIUpdateOperation& operation);

} // namespace CLIUpdateFailuresSheet
} // namespace tolvane
