/*
 * Holds one entry per waiting send, keyed by its id, and works out the stage on request instead of
 * storing it. `begin` adds the entry, `markDelivering` sets its flag and `finish` removes it, each
 * announcing the change. Upload fractions are not kept here: the caller passes them to `stage`,
 * which averages them over the entry's local ids.
 */
#include "TolvaneKit/stores/drafts/OutgoingSendProgress.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {
double clampedFraction(double v)
{
    // Infinity gives 0 here, not 1, and NaN is caught before it could spoil the sum.
    if (!std::isfinite(v) || v < 0) return 0;
    return std::min(v, 1.0);
}
} // namespace

OutgoingSendProgress& OutgoingSendProgress::shared()
{
    static OutgoingSendProgress progress;
    return progress;
}

void OutgoingSendProgress::begin(const QString& id, const QStringList& localIDs, const QString& machineName,
                                 const QDateTime& now)
{
    // A second `begin` with the same id replaces the entry and puts it back to uploading.
    m_entries.insert(id, Entry{localIDs, machineName, now, false});
    Q_EMIT entriesChanged();
}

void OutgoingSendProgress::markDelivering(const QString& id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    it->delivering = true;
    Q_EMIT entriesChanged();
}

void OutgoingSendProgress::finish(const QString& id)
{
    if (m_entries.remove(id) > 0) Q_EMIT entriesChanged();
}

double OutgoingSendProgress::percent(const QStringList& localIDs, const QHash<QString, QVariant>& values)
{
    if (localIDs.isEmpty()) return 0;
    double sum = 0;
    for (const QString& id : localIDs) {
        const QVariant v = values.value(id);
        bool ok = false;
        // Strings are ruled out first, because QVariant would convert "0.5" to a number; `ok` then
        // stays false and the id adds 0.
        const double d = v.typeId() == QMetaType::QString ? 0 : v.toDouble(&ok);
        sum += ok ? clampedFraction(d) : 0;
    }
    return sum / double(localIDs.size());
}

double OutgoingSendProgress::percent(const QStringList& localIDs, const QHash<QString, double>& values)
{
    if (localIDs.isEmpty()) return 0;
    double sum = 0;
    for (const QString& id : localIDs) sum += clampedFraction(values.value(id, 0));
    // Divides by the listed ids, not the values found: two ids with a single value of 1.0 give
    // 0.5.
    return sum / double(localIDs.size());
}

std::optional<OutgoingSendStage> OutgoingSendProgress::stage(const QString& id,
                                                             const QHash<QString, double>& values) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.cend()) return std::nullopt;
    // Once the flag is set, the passed values are no longer read.
    if (it->delivering) return OutgoingSendStage{OutgoingSendStage::Kind::delivering, 0};
    return OutgoingSendStage{OutgoingSendStage::Kind::uploading, percent(it->localIDs, values)};
}

} // namespace tolvane
