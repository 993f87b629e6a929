/*
 * Builds the filter's list in two stages. Keys from sessions, available kinds and the selection
 * are merged into a set, which drops duplicates, and hidden kinds are taken out. The rest are
 * paired with name and session count, then sorted.
 */
#include "TolvaneKit/models/FilterCLIList.h"

#include <QtCore/QCollator>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

namespace tolvane::FilterCLIList {

QString name(const CLIKind& kind, const HarnessCatalog& catalog)
{
    // These two keys are tested before the catalogue, so a catalogue label cannot rename them.
    if (kind.rawValue == QLatin1String("terminal")) return QStringLiteral("Blank Terminal");
    if (kind.rawValue == QLatin1String("tolvane")) return QStringLiteral("Tolvane CLI");
    if (const auto p = catalog.profile(kind.rawValue)) return p->label;
    return kind.rawValue;
}

QList<CLIKind> clis(const HarnessCatalog& catalog, const QList<CLIKind>& sessionCLIs,
                    const QList<CLIKind>& availableCLIs, const std::optional<CLIKind>& selectedCLI)
{
    QHash<QString, int> counts;
    for (const CLIKind& k : sessionCLIs) ++counts[k.rawValue];

    QSet<QString> keys;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) keys.insert(it.key());
    for (const CLIKind& k : availableCLIs) keys.insert(k.rawValue);
    if (selectedCLI) keys.insert(selectedCLI->rawValue);
    // Removal comes after all inserts, so a hidden kind disappears even when it is selected or has
    // sessions.
    for (const HarnessProfile& p : catalog.harnesses)
        if (p.isHidden()) keys.remove(p.id);

    struct Entry {
        CLIKind kind;
        QString name;
        int count;
    };
    QList<Entry> entries;
    entries.reserve(keys.size());
    for (const QString& key : keys) {
        const CLIKind kind(key);
        entries.append({kind, name(kind, catalog), counts.value(key, 0)});
    }
    // A fixed starting order keeps ties (equal counts, equal names) stable.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.kind.rawValue < b.kind.rawValue; });

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Without sessions the order is by name alone. With sessions, counts of 3, 1 and 0 come in
    // that order, and names only settle equal counts.
    const bool byCount = !counts.isEmpty();
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (byCount && a.count != b.count) return a.count > b.count;
        return collator.compare(a.name, b.name) < 0;
    });

    QList<CLIKind> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.append(e.kind);
    return out;
}

} // namespace tolvane::FilterCLIList
