/*
 * Reduces the fleet skills status to one row per machine for a single skill, and writes byte
 * counts as short text. For each machine, `rows` walks the cells, collects the CLIs that list the
 * skill and keeps the entry with the highest `skillWhereRank`. The row's state is later turned
 * into its label by `pillText`.
 */
#include "TolvaneKit/models/skills/SkillWhere.h"

#include <cmath>

namespace tolvane {

QString SkillWhereRow::pillText(const QString& state)
{
    if (state == QLatin1String("current")) return QStringLiteral("✓ Current");
    if (state == QLatin1String("stale")) return QStringLiteral("Out of date");
    if (state == QLatin1String("missing")) return QStringLiteral("Missing");
    // The wording differs from `SkillsCell::stateLabel`, which says "Not installed"; "unsupported"
    // has no label here and reads "Unknown".
    if (state == QLatin1String("not-installed")) return QStringLiteral("Not used");
    return QStringLiteral("Unknown");
}

namespace {

// Higher is worse. States not named here, such as "unsupported", rank 0 and so lose to "current".
int skillWhereRank(const QString& state)
{
    if (state == QLatin1String("missing")) return 3;
    if (state == QLatin1String("stale") || state == QLatin1String("unknown")) return 2;
    if (state == QLatin1String("current")) return 1;
    return 0;
}

} // namespace

QList<SkillWhereRow> SkillWhere::rows(const std::optional<SkillsStatusResponse>& status, const QString& skillName,
                                      const QHash<QString, QString>& shortNames)
{
    QList<SkillWhereRow> out;
    if (!status) return out;
    for (const SkillsMachineStatus& m : status->machines) {
        SkillWhereRow row;
        row.machine = m.machine;
        row.label = shortNames.value(m.machine, m.machine);
        // Cells are ignored for a machine that did not answer, so `clis` stays empty.
        if (!m.ok) {
            row.state = QStringLiteral("unknown");
            row.detail = m.error ? *m.error : QStringLiteral("This machine did not answer.");
            out.append(row);
            continue;
        }
        std::optional<SkillsCell::Skill> chosen;
        if (m.cells) {
            for (const SkillsCell& cell : *m.cells) {
                for (const SkillsCell::Skill& s : cell.skills) {
                    if (s.name != skillName) continue;
                    row.clis.append(cell.label);
                    // The strict ">" keeps the earliest cell among equals: ranks 1, 2, 2 for
                    // current, stale, unknown choose "stale".
                    if (!chosen || skillWhereRank(s.state) > skillWhereRank(chosen->state)) chosen = s;
                    // Only the first entry of that name in a cell counts, so a cell adds its label
                    // once.
                    break;
                }
            }
        }
        // Reached both when the machine sent no cells and when none of them lists the skill.
        if (!chosen) {
            row.state = QStringLiteral("not-installed");
            row.detail = QStringLiteral("No CLI on this machine uses skills.");
        } else {
            row.state = chosen->state;
            row.detail = chosen->state == QLatin1String("current") ? std::optional<QString>(QStringLiteral("Current on every CLI that uses it."))
                                                                    : chosen->detail;
        }
        out.append(row);
    }
    return out;
}

QString SkillBytes::text(qint64 bytes)
{
    if (bytes < 1) return QStringLiteral("0 KB");
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    // 1,536 bytes give 1.5 and read "2 KB"; 1,048,575 bytes still fall here and read "1024 KB".
    if (bytes < 1024 * 1024) return QString::number(std::llround(double(bytes) / 1024.0)) + QStringLiteral(" KB");
    return QString::asprintf("%.1f MB", double(bytes) / (1024.0 * 1024.0));
}

} // namespace tolvane
