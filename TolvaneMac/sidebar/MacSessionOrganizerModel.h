#pragma once
// The organised rail list as a list model of display items: the header, the
// error lines, the empty line, agent labels, the "Pinned · N" and
// "Sessions · N" lines, day or machine group headers, session rows and the
// narrowing line. Session rows answer the rail row roles
// (`SessionRailListModel::RowRole`, `KeyRole`, `CLIRole`, `PartsRole`), so
// the rail delegate paints them; a main session with workers also answers
// `WorkersRole` (its workers disclosure), and a live row of a machine section
// `AccessRole` (its view-only and kill buttons, named among its parts).
//
// `setItems` turns a new item list into fine-grained updates: the common head
// and tail (by item id) stay, the middle is removed and inserted as ranges,
// and a kept item whose value changed emits `dataChanged` for itself alone.
// No networking, no painting; main thread only.

#include "TolvaneKit/models/organizer/SessionWorkerCounts.h"
#include "TolvaneKit/models/rail/CompactSessionRailRow.h"
#include "TolvaneMac/sessionactions/MacSessionAccessButtons.h"

#include <QtCore/QAbstractListModel>

namespace tolvane {

struct MacSessionOrganizerItem {
    enum class Kind {
        header,
        searchError,
        organizationError,
        emptyLine,
        agentLabel,
        blockTitle,
        groupHeader,
        row,
        narrowing,
    };
    Kind kind = Kind::row;
    /// Unique in the list: "header", "search-error:<key>", "group:<block>:<id>", "row:<key>", …
    QString id;
    /// The line's text (a group's title for a group header, the title for a row).
    QString text;
    /// A group header's row count.
    int count = 0;
    /// A group header's group id (collapse is keyed by it).
    QString groupID;
    bool collapsed = false;

    // Session rows.
    QString key;
    QString cli;
    CompactSessionRailRow row;
    bool isOpen = false;
    bool inCatalog = true;
    /// In the manual pinned list: can be dragged and moved.
    bool movable = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    /// The row's one status line (red, bottom left), until clicked.
    std::optional<QString> status;
    /// A main session's worker counts (total at least 1): its workers disclosure.
    std::optional<SessionWorkerCounts> workers;
    /// A live session's row in a machine section: its view-only and kill buttons.
    std::optional<MacSessionAccessButtons> access;

    bool operator==(const MacSessionOrganizerItem&) const = default;
};

class MacSessionOrganizerModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 40, ///< MacSessionOrganizerItem::Kind as int
        ItemIDRole,
        TextRole,
        CountRole,
        CollapsedRole,
        StatusRole,
        GroupIDRole,
        WorkersRole, ///< SessionWorkerCounts of a row with a workers disclosure; invalid otherwise
        AccessRole,  ///< MacSessionAccessButtons of a row that shows them; invalid otherwise
    };

    explicit MacSessionOrganizerModel(QObject* parent = nullptr);

    /// Replaces the items with fine-grained signals (see above).
    void setItems(QList<MacSessionOrganizerItem> items);
    const QList<MacSessionOrganizerItem>& items() const { return m_items; }
    const MacSessionOrganizerItem* item(int row) const;
    /// The model row of a session key's row, -1 when not shown.
    int indexOfKey(const QString& key) const;
    /// The session keys shown, in order.
    QStringList keys() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<MacSessionOrganizerItem> m_items;
    QHash<QString, int> m_rowOfKey;
};

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::MacSessionAccessButtons)
