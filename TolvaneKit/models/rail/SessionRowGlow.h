#pragma once
// The brief glow of a rail row whose session changed in a reload: shown at
// once at full strength, held 0.6 s, then faded out over 1.4 s (ease-out).
//
// `SessionRowGlowPhases` keeps each row's phase by session key, on times the
// caller gives (uptime milliseconds of the injected clock). A cycle starts
// when a shown row's key enters the set of changed rows, or when a row
// appears while its key is in the set. Cycles are never cancelled: each one
// sets `held` at its start, `fading` 0.6 s later and `off` 2.0 s after its
// start only if the phase is still `fading`, so a re-entry inside a running
// cycle ends on the older cycle's schedule. Main thread only.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace tolvane {

namespace SessionRowGlowTiming {
inline constexpr qint64 heldMs = 600;
inline constexpr qint64 fadeMs = 1400;
/// Seconds from appearing to gone.
inline constexpr double visible = 2.0;
} // namespace SessionRowGlowTiming

namespace SessionRowGlowMetrics {
inline constexpr double radius = 18;
inline constexpr double verticalOverflow = 6;
inline constexpr double fillOpacity = 0.12;
inline constexpr double strokeOpacity = 0.45;
inline constexpr double strokeWidth = 1;
} // namespace SessionRowGlowMetrics

class SessionRowGlowPhases {
public:
    enum class Phase { off, held, fading };

    /// Replaces the set of recently changed keys; keys that entered it and
    /// are in `shown` start a cycle at `nowMs`.
    void setRecent(const QSet<QString>& recent, const QSet<QString>& shown, qint64 nowMs);
    const QSet<QString>& recent() const { return m_recent; }
    /// Rows that came into view: those whose key is in the set start a cycle.
    void appeared(const QSet<QString>& keys, qint64 nowMs);
    /// Starts one cycle for `key` at `nowMs`.
    void startCycle(const QString& key, qint64 nowMs);

    Phase phase(const QString& key, qint64 nowMs);
    /// 1 while held, the ease-out fade while fading, 0 when off.
    double opacity(const QString& key, qint64 nowMs);
    /// Keys whose phase is not off at `nowMs`.
    QStringList glowing(qint64 nowMs);
    bool isAnimating(qint64 nowMs) { return !glowing(nowMs).isEmpty(); }

private:
    struct Step {
        qint64 at;
        Phase to;
        bool onlyIfFading;
    };
    struct Row {
        Phase phase = Phase::off;
        qint64 fadeStart = 0;
        QList<Step> pending; // sorted by time, stable
    };
    void advance(Row& row, qint64 nowMs);

    QSet<QString> m_recent;
    QHash<QString, Row> m_rows;
};

} // namespace tolvane
