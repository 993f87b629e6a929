#include "TolvaneKit/core/ProcessClock.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>

#if defined(Q_OS_LINUX)
#include <ctime>
#include <unistd.h>
#endif

namespace tolvane::ProcessClock {

std::optional<double> msSinceProcessStart()
{
#if defined(Q_OS_LINUX)
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name is in parentheses and may hold spaces: fields count from after it.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 22 of the whole line (the start time in clock ticks since boot) is the 20th after the name.
    constexpr qsizetype startField = 22 - 3;
    if (fields.size() <= startField) return std::nullopt;
    bool ok = false;
    const qulonglong startTicks = fields.at(startField).toULongLong(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (!ok || ticksPerSecond <= 0) return std::nullopt;
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    const double startMs = double(startTicks) * 1000.0 / double(ticksPerSecond);
    if (nowMs < startMs) return std::nullopt;
    return nowMs - startMs;
#else
    return std::nullopt;
#endif
}

} // namespace tolvane::ProcessClock
