/*
 * Records each allowed error report twice, by slot and in a list of send times, and refuses a
 * report when either record says the limit is reached. allow adds to both and forget takes from
 * both, so they stay in step under m_lock.
 */
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/diagnostics/NativeErrorKind.h"

namespace tolvane {

NativeErrorThrottle::NativeErrorThrottle(double windowSeconds, int perMinute)
    : m_windowMs(json::toInt64(windowSeconds * 1000.0, false).value_or(0))
    , m_perMinute(perMinute)
{
}

QString NativeErrorThrottle::slot(const QString& kind, const QString& detail)
{
    const qsizetype newline = detail.indexOf(QLatin1Char('\n'));
    const QString firstLine = newline < 0 ? detail : detail.left(newline);
    return kind + QLatin1Char('|') + firstLine.left(200);
}

bool NativeErrorThrottle::allow(const QString& kind, const QString& detail, qint64 nowMs)
{
    if (!NativeErrorKind::isError(kind)) return true;
    const QString key = slot(kind, detail);
    std::lock_guard lock(m_lock);
    // A record lapses exactly at the window's length: with 60 seconds, one made at 1000 still
    // blocks at 60999 but not at 61000. Refused reports are not recorded and so do not prolong the
    // wait.
    m_sentAt.removeIf([&](qint64 t) { return nowMs - t >= m_windowMs; });
    m_recent.removeIf([&](const QHash<QString, qint64>::iterator& it) { return nowMs - it.value() >= m_windowMs; });
    if (m_recent.contains(key)) return false;
    if (m_sentAt.size() >= m_perMinute) return false;
    m_recent.insert(key, nowMs);
    m_sentAt.append(nowMs);
    return true;
}

void NativeErrorThrottle::forget(const QString& kind, const QString& detail)
{
    if (!NativeErrorKind::isError(kind)) return;
    const QString key = slot(kind, detail);
    std::lock_guard lock(m_lock);
    const auto it = m_recent.constFind(key);
    if (it == m_recent.constEnd()) return;
    const qint64 t = it.value();
    m_recent.remove(key);
    // Two slots may share a time; removing either equal entry leaves the same list.
    const qsizetype index = m_sentAt.indexOf(t);
    if (index >= 0) m_sentAt.removeAt(index);
}

} // namespace tolvane
