#pragma once
// The home server's continuity status: which machines are reopening their
// sessions after a restart, and the continuity row of every session it
// reports on; the server's answer to a restart-now tap. Read from JSON,
// never written. Lists are strict: one element that fails fails the answer.

#include "TolvaneKit/models/continuity/ContinuitySessionState.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace tolvane {

/// The restore progress of one machine after it restarted.
struct ContinuityMachine {
    QString machine;
    bool restoring = false;
    int total = 0;
    int done = 0;
    /// Restore after a restart is on; a server that sends nothing means on.
    bool restoreEnabled = true;
    std::optional<QString> lastRestoreAt;

    /// "machine" required text; the rest optional with the defaults above.
    static ContinuityMachine fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ContinuityMachine&) const = default;
};

struct ContinuityStatus {
    std::optional<QString> now;
    QList<ContinuityMachine> machines;
    QList<ContinuitySessionState> sessions;

    /// Absent or null lists are empty.
    static ContinuityStatus fromJson(const QJsonValue& value, const QString& path);

    /// The first row of exactly this session, walking the rows in order.
    std::optional<ContinuitySessionState> session(const QString& machine, const QString& cli,
                                                  const QString& id) const;
    /// Failed rows in server order, of one machine (or all), main and untyped
    /// sessions only unless workers and automation are included.
    QList<ContinuitySessionState> failedRows(const std::optional<QString>& machine,
                                             bool includeWorkersAndAutomation) const;
    /// 5 s while a machine restores or a row is reconnecting, updated, or
    /// update-pending with queue state "restarting" or queued by hand; else 20 s.
    double pollDelay() const;

    bool operator==(const ContinuityStatus&) const = default;
};

/// One session's row read in place from the status that holds it, so a
/// lookup copies no row. The row shares ownership of that status: it stays
/// whole and unchanged for as long as it is held, also after its store has
/// replaced the status. Empty when the status reports no such session.
class ContinuityRow {
public:
    ContinuityRow() = default;
    /// Row `index` of `status` (which must hold it).
    ContinuityRow(const std::shared_ptr<const ContinuityStatus>& status, qsizetype index);
    /// A row holding its own copy (stand-in stores, fixtures).
    static ContinuityRow of(ContinuitySessionState state);

    explicit operator bool() const { return m_row != nullptr; }
    bool has_value() const { return m_row != nullptr; }
    const ContinuitySessionState& operator*() const { return *m_row; }
    const ContinuitySessionState* operator->() const { return m_row.get(); }
    const ContinuitySessionState* get() const { return m_row.get(); }
    /// A copy to keep or hand on (none when empty).
    std::optional<ContinuitySessionState> copy() const;

private:
    std::shared_ptr<const ContinuitySessionState> m_row;
};

/// Row key ("machine|cli|id") to the position of the first row with that
/// key, so a row lookup costs one hash probe.
using ContinuityRowIndex = QHash<QString, qsizetype>;
namespace ContinuityStatusIndex {
ContinuityRowIndex build(const ContinuityStatus& status);
}

/// The server's answer to a restart-now request.
struct ContinuityRestartAnswer {
    bool ok = false;
    /// "restarting", "queued" or another text the server sent.
    std::optional<QString> state;
    std::optional<QString> waitReason;
    std::optional<QString> title;
    std::optional<QString> toVersion;
    std::optional<QString> code;
    std::optional<QString> error;

    /// "ok" required.
    static ContinuityRestartAnswer fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ContinuityRestartAnswer&) const = default;
};

} // namespace tolvane
