#pragma once
// What the clean-up pane derives from a preview, and its texts. Pure.
//
// Every registry row and every legacy row is displayed (newest activity
// first, rows without one last); only registry rows are counted, chosen and
// sent. A row's choice is the owner's entry in `choices` when there is one,
// else Delete for a row that is eligible and not kept.

#include "TolvaneKit/models/cleanup/CleanupRecords.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

/// The owner's explicit choice per row id: true = Delete, false = "Skip this time".
using CleanupChoices = QHash<QString, bool>;

struct CleanupPrepared {
    QList<CleanupAgent> sortedPreviewRows;
    QList<CleanupAgent> reviewRows;
    qint64 ambiguousCount = 0;
    QStringList eligibleIds;
};

namespace CleanupPreparation {

CleanupPrepared prepare(const std::optional<CleanupPreview>& preview);
/// The row's default choice: Delete when eligible and not kept.
bool defaultChoice(const CleanupAgent& row);
/// The choice the row shows: its entry in `choices`, else its default.
bool isChosen(const CleanupAgent& row, const CleanupChoices& choices);
/// The number of registry rows chosen for deletion (0 without a preview).
qint64 chosenCount(const std::optional<CleanupPreview>& preview, const CleanupChoices& choices);
/// The ids of the chosen registry rows, in registry order; never a legacy row.
QStringList chosenIds(const std::optional<CleanupPreview>& preview, const CleanupChoices& choices);
/// Whether the row's choice can be changed (eligible, not kept).
bool choiceEditable(const CleanupAgent& row);

} // namespace CleanupPreparation

namespace CleanupText {

/// "All helpers: N · Set to Delete: N · Needs review: N · Earlier sessions matched by title: N".
QString countsLine(const CleanupPreview& preview, qint64 chosen, qint64 ambiguous);
/// "Delete 1 helper", "Delete 0 helpers".
QString deleteButton(qint64 chosen);
/// "Approval digest " + the first 16 characters + "…".
QString digestLine(const QString& digest);
/// "Done: 3 deleted, 1 skipped. Receipt: …".
QString applied(const CleanupApplyReceipt& receipt);
/// "Deleted. Backup: " + backup (or "created") + ".".
QString deleted(const std::optional<QString>& backup);
/// "Needs your review (N)".
QString reviewHeading(qsizetype count);
/// The web app address of a helper's parent conversation, on `origin`.
QUrl parentAddress(const QUrl& origin, const CleanupParent& parent);

} // namespace CleanupText

} // namespace tolvane
