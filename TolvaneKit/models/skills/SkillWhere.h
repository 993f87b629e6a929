#pragma once
// Where one skill is installed, machine by machine, read from the fleet
// skills status; and the byte counts of the skills screens written for people.

#include "TolvaneKit/models/skills/SkillsStatusResponse.h"

#include <QtCore/QHash>

namespace tolvane {

struct SkillWhereRow {
    QString machine;
    /// The machine's short name, or its id when the registry does not know it.
    QString label;
    /// "current", "stale", "missing", "not-installed", "unknown" or what a cell reports.
    QString state;
    std::optional<QString> detail;
    /// The labels of the machine's CLIs that list the skill, in cell order.
    QStringList clis;

    const QString& id() const { return machine; }
    /// "✓ Current", "Out of date", "Missing", "Not used", else "Unknown".
    QString pillText() const { return pillText(state); }
    static QString pillText(const QString& state);

    friend bool operator==(const SkillWhereRow&, const SkillWhereRow&) = default;
};

namespace SkillWhere {

/// One row per machine of `status`, in its order (none without a status):
/// a machine that did not answer is "unknown"; one whose cells do not list
/// the skill is "not-installed"; otherwise the worst state of the cells that
/// list it ("missing" over "stale" and "unknown" over "current" over the
/// rest, the earliest cell among equals).
QList<SkillWhereRow> rows(const std::optional<SkillsStatusResponse>& status, const QString& skillName,
                          const QHash<QString, QString>& shortNames);

} // namespace SkillWhere

namespace SkillBytes {

/// "0 KB" below 1, "N B" below 1024, "N KB" (to the nearest, halves away
/// from zero) below 1 MiB, else "%.1f MB".
QString text(qint64 bytes);

} // namespace SkillBytes

} // namespace tolvane
