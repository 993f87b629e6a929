#pragma once
// The rows of one side panel list (pages, questions, helpers, files, AI
// tasks) as presentation values, and the list model over them. A tab turns
// the store's snapshot into rows; `setRows` tells the view only what
// changed: nothing for equal rows, `dataChanged` for rows changed in place,
// a reset only when the rows' keys differ. `resetCount` counts resets.

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/components/RedesignPalette.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace tolvane {

struct RailRow {
    /// The record's identity (page id, event id, helper id, url, path).
    QString key;
    /// The row's fixed accessibility id ("rail-page-row", ...).
    QString accessibleId;
    QString accessibleHint;
    /// Leading symbol, none when empty.
    QString symbol;
    QString title;
    int titleLines = 2;
    bool done = false;
    /// A muted line under the title (a helper's report); none when empty.
    QString report;
    /// The foot line: left text (truncated) and right text (natural width).
    QString footLeft;
    QString footRight;
    bool showFoot = true;
    std::optional<QString> pill;
    DynamicColor pillTint = RedesignPalette::muted;
    /// The pill on the title line instead of the foot line.
    bool pillOnHead = false;
    int indent = 0;

    bool operator==(const RailRow&) const = default;
};

class RailRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { RowRole = Qt::UserRole + 1, KeyRole, AccessibleIdRole };

    explicit RailRowModel(QObject* parent = nullptr);

    void setRows(QList<RailRow> rows);
    const QList<RailRow>& rows() const { return m_rows; }
    const RailRow* row(int index) const;
    int resetCount() const { return m_resets; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<RailRow> m_rows;
    int m_resets = 0;
};

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::RailRow)
