#pragma once
// How the rail orders its sessions: by date of last use, live first, grouped
// by machine, or by name; the manual order of pinned rows; the stored
// settings and their migration from older keys.
//
// A sort reads the machine registry's order once and makes one collator, so
// every comparison of one sort sees the same order (a strict weak ordering
// for the whole sort).

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/organizer/OrganizedSession.h"

#include <QtCore/QCollator>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tolvane {

class Preferences;

enum class RailSortMode { date, activity, machine, name };

/// Session key to position in the pinned order (first occurrence wins).
using PinRank = QHash<QString, qsizetype>;

/// What one sort reads from outside the rows: the machine order and the
/// collator of names. Build one per sort.
class RailSortContext {
public:
    /// The current machine list's order, the default locale (defined with
    /// the machine list, like `RailSortModes::machineOrder()`).
    static RailSortContext current();
    explicit RailSortContext(const QList<MachineID>& machineOrder, const QLocale& locale = QLocale());

    /// Position of the machine in the order; the largest integer when absent.
    qsizetype machineRank(const MachineID& machine) const;
    /// Case-insensitive comparison of two names in the context's locale.
    int compareNames(const QString& a, const QString& b) const;

private:
    QHash<QString, qsizetype> m_machineRank;
    std::shared_ptr<QCollator> m_collator;
};

namespace RailSortModes {

inline constexpr qsizetype unranked = std::numeric_limits<qsizetype>::max();

/// "date", "activity", "machine", "name" (also the id).
QString toString(RailSortMode mode);
/// An exact raw value, otherwise none.
std::optional<RailSortMode> fromString(const QString& raw);
/// "Date · Last used", "Activity · Live first", "Machine · Grouped", "Name · A–Z".
QString title(RailSortMode mode);
QList<RailSortMode> allCases();

/// "recent" and unknown or missing texts read as date.
RailSortMode fromStored(const std::optional<QString>& stored);

/// "rail.sort".
QString storageKey();
/// "rail.pinned.manual".
QString pinnedManualKey();
/// "rail.pinned.sort.v2", "mac.rail.pinned.sort.v2".
QStringList legacyKeys();

/// Writes "rail.sort" from the first legacy text only when "rail.sort" is
/// unset and the text is not "custom"; always removes both legacy keys.
void migrate(Preferences& defaults);
/// The stored manual flag; false when absent.
bool readPinnedManual(const Preferences& defaults);

/// The current machine list's order. Like `RailSortContext::current()` and
/// the form below with `including` only, defined with the machine list
/// (stores/machines/MachineRegistrySnapshot.cpp), so this model depends on
/// no store.
QList<MachineID> machineOrder();
/// The registry's order, then the given ids it lacks, without duplicates,
/// sorted by raw id.
QList<MachineID> machineOrder(const QList<MachineID>& including);
QList<MachineID> machineOrder(const QList<MachineID>& registryOrder, const QList<MachineID>& including);

/// Whether `a` goes before `b` under `mode`.
bool inOrder(RailSortMode mode, const OrganizedSession& a, const OrganizedSession& b, const PinRank& pinRank,
             const RailSortContext& context);
/// Sorts `rows` under `mode` in place with one context.
void sort(RailSortMode mode, QList<OrganizedSession>& rows, const PinRank& pinRank, const RailSortContext& context);

/// What every sort reads of a row that only changes with the row: its
/// session key and its activity time (minus infinity when it has none).
/// Worked out once per list, so repeated sorts of one list skip them.
struct RowFacts {
    QString key;
    double timestamp = -std::numeric_limits<double>::infinity();
};
RowFacts rowFacts(const OrganizedSession& row);
/// Sorts `positions` (indexes into `rows`, whose facts are `facts`) under
/// `mode`: the order `sort` gives the rows at those positions, taken in the
/// order of `positions`.
void sortPositions(RailSortMode mode, std::vector<qsizetype>& positions, const QList<OrganizedSession>& rows,
                   const std::vector<RowFacts>& facts, const PinRank& pinRank, const RailSortContext& context);
/// The manual pinned order: pin rank (unranked last), later `pinnedAt`, key.
QList<OrganizedSession> pinnedManualOrder(QList<OrganizedSession> rows, const PinRank& pinRank);

/// Plain-text order of two keys by Unicode scalar values.
bool scalarLess(const QString& a, const QString& b);

} // namespace RailSortModes
} // namespace tolvane
