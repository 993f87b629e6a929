/*
 * Works out each row's glow from queued, timed steps instead of timers. Starting a cycle queues a
 * fade and an end, and each query first applies the steps due by then. Queries therefore change
 * state, and times must not run backwards.
 */
#include "TolvaneKit/models/rail/SessionRowGlow.h"

#include <QtCore/QEasingCurve>

#include <algorithm>

namespace tolvane {

void SessionRowGlowPhases::setRecent(const QSet<QString>& recent, const QSet<QString>& shown, qint64 nowMs)
{
    // Compared with the previous set, so a key that stays in it starts no new cycle.
    for (const QString& key : recent)
        if (!m_recent.contains(key) && shown.contains(key)) startCycle(key, nowMs);
    m_recent = recent;
}

void SessionRowGlowPhases::appeared(const QSet<QString>& keys, qint64 nowMs)
{
    for (const QString& key : keys)
        if (m_recent.contains(key)) startCycle(key, nowMs);
}

void SessionRowGlowPhases::startCycle(const QString& key, qint64 nowMs)
{
    Row& row = m_rows[key];
    // Due steps must run before the phase is set, or the next query would apply an old step over
    // the new hold.
    advance(row, nowMs);
    row.phase = Phase::held;
    const auto insert = [&row](Step step) {
        const auto at = std::upper_bound(row.pending.begin(), row.pending.end(), step.at,
                                         [](qint64 t, const Step& s) { return t < s.at; });
        row.pending.insert(at, step);
    };
    insert({nowMs + SessionRowGlowTiming::heldMs, Phase::fading, false});
    insert({nowMs + SessionRowGlowTiming::heldMs + SessionRowGlowTiming::fadeMs, Phase::off, true});
}

void SessionRowGlowPhases::advance(Row& row, qint64 nowMs)
{
    while (!row.pending.isEmpty() && row.pending.first().at <= nowMs) {
        const Step step = row.pending.takeFirst();
        // Cycles started at 0 and 1000 fade from 1600 and end at 2000, on the first one's end
        // step; the step at 3000 then finds the row off and is skipped.
        if (step.onlyIfFading && row.phase != Phase::fading) continue;
        // The step's own time is used, so a late query does not delay the fade.
        if (step.to == Phase::fading && row.phase != Phase::fading) row.fadeStart = step.at;
        row.phase = step.to;
    }
}

SessionRowGlowPhases::Phase SessionRowGlowPhases::phase(const QString& key, qint64 nowMs)
{
    const auto it = m_rows.find(key);
    if (it == m_rows.end()) return Phase::off;
    advance(*it, nowMs);
    const Phase p = it->phase;
    if (p == Phase::off && it->pending.isEmpty()) m_rows.erase(it);
    return p;
}

double SessionRowGlowPhases::opacity(const QString& key, qint64 nowMs)
{
    switch (phase(key, nowMs)) {
    case Phase::off: return 0;
    case Phase::held: return 1;
    case Phase::fading: break;
    }
    // Halfway, at 700 ms, the curve gives 0.875 and the opacity is 0.125.
    const double t = std::clamp(double(nowMs - m_rows.value(key).fadeStart) / SessionRowGlowTiming::fadeMs, 0.0, 1.0);
    return 1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

QStringList SessionRowGlowPhases::glowing(qint64 nowMs)
{
    QStringList out;
    // The keys are copied because `phase` may erase rows during the loop.
    const QStringList keys = m_rows.keys();
    for (const QString& key : keys)
        if (phase(key, nowMs) != Phase::off) out.append(key);
    return out;
}

} // namespace tolvane
