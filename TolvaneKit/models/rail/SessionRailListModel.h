#pragma once
// The rows of a session rail as a list model: one `CompactSessionRailRow`
// per organised session, keyed by session key. Rows are replaced as a whole
// list; `setRows` reports which keys changed (for the row glow) and emits
// row-range signals for changed rows only when the keys keep their order.
// No networking, no painting. Main thread only.

#include "TolvaneKit/models/continuity/ContinuitySessionState.h"
#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneKit/models/rail/CompactSessionRailRow.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>

#include <functional>

namespace tolvane {

class SessionRailListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        RowRole = Qt::UserRole + 1, ///< the CompactSessionRailRow
        KeyRole,                    ///< the session key "machine|cli|id"
        CLIRole,                    ///< the raw CLI key (the logo)
        PartsRole,                  ///< identifiers of the parts painted for the row
    };

    struct Entry {
        QString key;
        QString cli;
        CompactSessionRailRow row;
        bool operator==(const Entry&) const = default;
    };

    using Entries = QList<Entry>;

    explicit SessionRailListModel(QObject* parent = nullptr);

    /// Replaces the rows; returns the keys of rows that are new or differ
    /// (empty for the first fill).
    QSet<QString> setRows(Entries entries);
    const Entries& entries() const { return m_entries; }
    int indexOfKey(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The row of one organised session as the desktop rail shows it.
    /// `machineName`/`machineIcon` come from the machine registry.
    static CompactSessionRailRow rowFor(const OrganizedSession& session,
                                        const std::optional<ContinuitySessionState>& continuity,
                                        const std::optional<QString>& machineName,
                                        const std::optional<QString>& machineIcon,
                                        const SessionOrganizerLookup* lookup = nullptr);
    /// Identifiers of the parts a row paints ("rail-session-title", ...).
    static QStringList partIdentifiers(const CompactSessionRailRow& row);
    /// The hover help as an escaped rich text, so a title holding markup is
    /// shown as typed.
    static QString escapedToolTip(const CompactSessionRailRow& row);

private:
    Entries m_entries;
    bool m_filled = false;
};

} // namespace tolvane
