/*
 * Hands each line to every live Capture, then to Qt's warning output; the public functions differ
 * only in the prefix they put before it. One mutex guards the table of captures, which is keyed by
 * object address.
 */
#include "TolvaneKit/core/Log.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

#include <mutex>

namespace tolvane::Log {

namespace {

// Never destroyed: a worker thread may still log while the process exits,
// after the exit handlers would have freed them.
std::mutex& mutex()
{
    static auto* m = new std::mutex;
    return *m;
}

QHash<const Capture*, QStringList>& captures()
{
    static auto* c = new QHash<const Capture*, QStringList>;
    return *c;
}

void emitLine(const QString& line)
{
    {
        std::lock_guard lock(mutex());
        for (auto it = captures().begin(); it != captures().end(); ++it) it.value().append(line);
    }
    // Written after the lock is released: the mutex is not recursive, so a Qt message handler that
    // logs again would otherwise deadlock.
    qWarning().noquote() << line;
}

} // namespace

void failure(const QString& text)
{
    emitLine(QString::fromLatin1(kFailurePrefix) + text);
}

void line(const QString& text)
{
    emitLine(text);
}

void info(const QString& category, const QString& text)
{
    // Category "net" with text "up" gives "[net] up", also at warning level.
    emitLine(QLatin1Char('[') + category + QStringLiteral("] ") + text);
}

Capture::Capture()
{
    std::lock_guard lock(mutex());
    captures().insert(this, {});
}

Capture::~Capture()
{
    std::lock_guard lock(mutex());
    captures().remove(this);
}

QStringList Capture::lines() const
{
    std::lock_guard lock(mutex());
    // Returns a copy, so `contains` can search it without holding the lock.
    return captures().value(this);
}

bool Capture::contains(const QString& needle) const
{
    for (const QString& line : lines())
        if (line.contains(needle)) return true;
    return false;
}

} // namespace tolvane::Log
