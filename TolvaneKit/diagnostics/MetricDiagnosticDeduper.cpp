/*
 * Keeps an ordered list of identities in memory and mirrors it to storage through a pair of read
 * and write functions. persistIfNew and claim change the list under m_lock and mark it dirty, then
 * flush writes a copy with the lock released. The stored list is loaded once, on first use.
 * Identities in flight are held apart from the list, so one whose persist failed can be tried
 * again.
 */
#include "TolvaneKit/diagnostics/MetricDiagnosticDeduper.h"

#include "TolvaneKit/core/Preferences.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QSettings>

namespace tolvane {

MetricDiagnosticDeduper::MetricDiagnosticDeduper(Storage storage, QString key)
    : m_storage(std::move(storage))
    , m_key(std::move(key))
{
}

MetricDiagnosticDeduper::Storage MetricDiagnosticDeduper::applicationSettings()
{
    return {[](const QString& key) { return Preferences().stringList(key); },
            [](const QString& key, const QStringList& list) {
                Preferences prefs;
                prefs.setValue(key, list);
            }};
}

MetricDiagnosticDeduper::Storage MetricDiagnosticDeduper::settingsFile(const QString& path)
{
    return {[path](const QString& key) {
                QSettings settings(path, QSettings::IniFormat);
                return Preferences(&settings).stringList(key);
            },
            [path](const QString& key, const QStringList& list) {
                QSettings settings(path, QSettings::IniFormat);
                Preferences(&settings).setValue(key, list);
            }};
}

QString MetricDiagnosticDeduper::identity(const QDateTime& time, const QString& signal, const QStringList& topFrames)
{
    // Converting to UTC first gives one instant the same identity whatever time zone the QDateTime
    // carries.
    QStringList lines{time.toUTC().toString(Qt::ISODate), signal};
    lines.append(topFrames.mid(0, 5));
    return QString::fromLatin1(QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The caller must hold m_lock.
void MetricDiagnosticDeduper::loadIfNeededLocked()
{
    if (m_loaded) return;
    m_loaded = true;
    m_known = m_storage.read(m_key);
}

bool MetricDiagnosticDeduper::persistIfNew(const QString& identity, const std::function<bool()>& persist)
{
    {
        std::lock_guard guard(m_lock);
        loadIfNeededLocked();
        // False can also mean that another thread is still persisting this identity, and that
        // attempt may yet fail.
        if (m_known.contains(identity) || m_inFlight.contains(identity)) return false;
        m_inFlight.insert(identity);
    }
    bool ok = false;
    // An exception counts as not persisted. It must not escape here, or the in-flight mark would
    // stay and block this identity for the life of the object.
    try {
        ok = persist();
    } catch (...) {
        ok = false;
    }
    {
        std::lock_guard guard(m_lock);
        m_inFlight.remove(identity);
        if (ok) {
            // claim does not look at m_inFlight, so it may have added the same identity while
            // persist ran.
            if (!m_known.contains(identity)) m_known.append(identity);
            while (m_known.size() > capacity) m_known.removeFirst();
            m_dirty = true;
        }
    }
    if (ok) flush();
    return ok;
}

bool MetricDiagnosticDeduper::claim(const QString& identity)
{
    bool isNew = false;
    {
        std::lock_guard guard(m_lock);
        loadIfNeededLocked();
        if (!m_known.contains(identity)) {
            m_known.append(identity);
            while (m_known.size() > capacity) m_known.removeFirst();
            m_dirty = true;
            isNew = true;
        }
    }
    if (isNew) flush();
    return isNew;
}

QStringList MetricDiagnosticDeduper::known()
{
    std::lock_guard guard(m_lock);
    loadIfNeededLocked();
    return m_known;
}

void MetricDiagnosticDeduper::flush()
{
    std::unique_lock guard(m_lock);
    // One thread writes at a time. Another that finds m_flushing set returns at once; the writer
    // sees m_dirty again after its write and goes round with a newer copy.
    while (!m_flushing && m_dirty) {
        m_flushing = true;
        m_dirty = false;
        const QStringList copy = m_known;
        guard.unlock();
        if (m_storage.read(m_key) != copy) m_storage.write(m_key, copy);
        guard.lock();
        m_flushing = false;
    }
}

} // namespace tolvane
