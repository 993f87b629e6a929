/*
 * Keeps a stored marker for the running launch and turns one left by the previous launch into a
 * history interval and a pending report. Call begin first: record adds to whatever marker is
 * loaded, and before begin that is the previous launch's. The public calls load the three stored
 * keys lazily under m_lock; those that change state note the touched keys in m_dirty and let flush
 * write them once the lock is released. The marker and interval types hold the JSON form and the
 * rules for exit disposition and overlap.
 */
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Preferences.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSettings>

#include <cmath>

namespace tolvane {

namespace {

constexpr double kLaunchReferenceEpochSeconds = 978'307'200.0; // 2001-01-01T00:00:00Z

double launchDateToJson(const QDateTime& date)
{
    // Milliseconds become fractional seconds: 978307201500 ms since 1970 is stored as 1.5.
    return double(date.toMSecsSinceEpoch()) / 1000.0 - kLaunchReferenceEpochSeconds;
}

QDateTime launchDateFromJson(const QJsonValue& value, const QString& path)
{
    const double seconds = json::decodeDouble(value, path);
    // Rounding undoes the small error of binary fractions, so 1.5 comes back as exactly
    // 978307201500 ms. A value with no 64-bit result, or one outside the inclusive bounds, throws
    // instead of yielding an unusable date.
    const std::optional<qint64> ms = json::toInt64(std::round((seconds + kLaunchReferenceEpochSeconds) * 1000.0), false);
    if (!ms || *ms < -62'135'596'800'000LL || *ms > 253'402'300'799'000LL)
        throw JsonError(path, QStringLiteral("date out of range"));
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

QStringList lastBreadcrumbs(QStringList list)
{
    // Drops from the front, where the oldest entries are: 21 entries lose the first one.
    if (list.size() > CrashLaunchMarker::maximumBreadcrumbs)
        list = list.mid(list.size() - CrashLaunchMarker::maximumBreadcrumbs);
    return list;
}

const QHash<QString, QSet<QString>>& launchBreadcrumbTable()
{
    // This table is the whole allow-list for record. The static is built once and never changed,
    // so isAllowed can read it without holding m_lock.
    static const QHash<QString, QSet<QString>> table{
        {QStringLiteral("screen"),
         {"home", "session", "settings", "local_session", "remote_session", "view_only", "conversation", "recording"}},
        {QStringLiteral("route"),
         {"opened", "external", "settings", "local_session", "remote_session", "view_only", "conversation", "recording"}},
        {QStringLiteral("scene"), {"active", "inactive", "background", "foreground"}},
        {QStringLiteral("memory"), {"warning"}},
        {QStringLiteral("rail"),
         {"show", "hide", "show_pill", "hide_pill", "hide_close", "hide_scrim", "hide_drag", "hide_question",
          "show_helpers", "show_fixture", "show_mac", "hide_mac"}},
        {QStringLiteral("session"), {"opened", "closed"}},
    };
    return table;
}

template <class T> QByteArray launchListBytes(const QList<T>& list)
{
    QJsonArray array;
    for (const T& item : list) array.append(item.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

template <class T> QList<T> launchListFrom(const QByteArray& bytes)
{
    // An absent key reads as empty bytes and means an empty list. A JsonError gives the same
    // result, so damaged settings do not stop a launch.
    if (bytes.isEmpty()) return {};
    try {
        return json::decodeList<T>(json::parse(bytes), QString());
    } catch (const JsonError&) {
        return {};
    }
}

} // namespace

QString toString(CrashLaunchExitDisposition disposition)
{
    switch (disposition) {
    case CrashLaunchExitDisposition::uncleanExit: return QStringLiteral("unclean_exit");
    case CrashLaunchExitDisposition::exitWhileInactive: return QStringLiteral("exit_while_inactive");
    case CrashLaunchExitDisposition::replacedByUpdate: return QStringLiteral("replaced_by_update");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("unclean_exit");
}

QString CrashLaunchMarker::idempotencyKey() const
{
    // Depends on startedAt alone, the same field that identifies a marker in the pending list, so
    // later changes to other fields leave the key as it was. A start at 1700000000123 ms gives
    // "unclean-1700000000123".
    return QStringLiteral("unclean-") + QString::number(startedAt.toMSecsSinceEpoch());
}

CrashLaunchExitDisposition CrashLaunchMarker::exitDisposition() const
{
    // The order of the tests sets the priority. A known change of build wins over everything else;
    // an empty build on either side proves no change. After that, a memory warning makes even an
    // inactive launch an unclean exit.
    if (nextLaunchBuild && !nextLaunchBuild->isEmpty() && !build.isEmpty() && *nextLaunchBuild != build)
        return CrashLaunchExitDisposition::replacedByUpdate;
    if (!inactiveSince) return CrashLaunchExitDisposition::uncleanExit;
    if (receivedMemoryWarning) return CrashLaunchExitDisposition::uncleanExit;
    return CrashLaunchExitDisposition::exitWhileInactive;
}

CrashLaunchMarker CrashLaunchMarker::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CrashLaunchMarker m;
    m.startedAt = launchDateFromJson(r.required<QJsonValue>(u"startedAt"), r.pathOf(u"startedAt"));
    m.build = r.required<QString>(u"build");
    m.osVersion = r.required<QString>(u"osVersion");
    m.deviceKind = r.required<QString>(u"deviceKind");
    // A missing list reads as empty, and a stored list that is too long is cut here, so a loaded
    // marker obeys the same limit as a recorded one.
    m.breadcrumbs = lastBreadcrumbs(r.value<QStringList>(u"breadcrumbs", {}));
    if (r.has(u"inactiveSince"))
        m.inactiveSince = launchDateFromJson(r.raw(u"inactiveSince"), r.pathOf(u"inactiveSince"));
    m.receivedMemoryWarning = r.value<bool>(u"receivedMemoryWarning", false);
    m.nextLaunchBuild = r.optional<QString>(u"nextLaunchBuild");
    return m;
}

QJsonObject CrashLaunchMarker::toJson() const
{
    QJsonObject o{{QStringLiteral("startedAt"), launchDateToJson(startedAt)},
                  {QStringLiteral("build"), build},
                  {QStringLiteral("osVersion"), osVersion},
                  {QStringLiteral("deviceKind"), deviceKind},
                  {QStringLiteral("breadcrumbs"), QJsonArray::fromStringList(breadcrumbs)},
                  {QStringLiteral("receivedMemoryWarning"), receivedMemoryWarning}};
    // Unset optionals are left out of the object rather than written as null; fromJson reads a
    // missing key back as unset.
    if (inactiveSince) o.insert(QStringLiteral("inactiveSince"), launchDateToJson(*inactiveSince));
    if (nextLaunchBuild) o.insert(QStringLiteral("nextLaunchBuild"), *nextLaunchBuild);
    return o;
}

bool CrashLaunchInterval::overlaps(const QDateTime& start, const QDateTime& end) const
{
    // For a launch from 10:00 recovered at 12:00, a period of 09:00 to 10:00 overlaps, but one of
    // 12:00 to 13:00 does not.
    return start < recoveredAt && end >= marker.startedAt;
}

CrashLaunchInterval CrashLaunchInterval::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<CrashLaunchMarker>(u"marker"),
            launchDateFromJson(r.required<QJsonValue>(u"recoveredAt"), r.pathOf(u"recoveredAt"))};
}

QJsonObject CrashLaunchInterval::toJson() const
{
    return QJsonObject{{QStringLiteral("marker"), marker.toJson()}, {QStringLiteral("recoveredAt"), launchDateToJson(recoveredAt)}};
}

CrashLaunchContext::CrashLaunchContext(Storage storage, QString key)
    : m_storage(std::move(storage))
    , m_key(std::move(key))
{
}

CrashLaunchContext::Storage CrashLaunchContext::applicationSettings()
{
    Storage s;
    s.read = [](const QString& key) { return Preferences().value(key).toByteArray(); };
    s.write = [](const QString& key, const QByteArray& bytes) {
        Preferences prefs;
        // Removing the key and storing nothing look alike to read, which returns empty bytes for
        // both.
        if (bytes.isEmpty()) prefs.remove(key);
        else prefs.setValue(key, bytes);
    };
    s.synchronize = [] { Preferences().sync(); };
    return s;
}

CrashLaunchContext::Storage CrashLaunchContext::settingsFile(const QString& path)
{
    Storage s;
    s.read = [path](const QString& key) {
        // The path is captured by value and the file is opened anew for each call, so the returned
        // functions share no QSettings object. Where Preferences borrows the settings by pointer,
        // the settings are declared first so that they outlive it.
        QSettings settings(path, QSettings::IniFormat);
        return Preferences(&settings).value(key).toByteArray();
    };
    s.write = [path](const QString& key, const QByteArray& bytes) {
        QSettings settings(path, QSettings::IniFormat);
        Preferences prefs(&settings);
        if (bytes.isEmpty()) prefs.remove(key);
        else prefs.setValue(key, bytes);
    };
    s.synchronize = [path] {
        QSettings settings(path, QSettings::IniFormat);
        settings.sync();
    };
    return s;
}

bool CrashLaunchContext::isAllowed(const QString& category, const QString& name)
{
    const auto& table = launchBreadcrumbTable();
    const auto it = table.find(category);
    // Both parts must match: "memory" with "warning" passes, "memory" with "active" does not.
    return it != table.end() && it->contains(name);
}

// The caller must hold m_lock. The storage is read while it is held, so a read function must not
// call back into this object, as std::mutex is not recursive.
void CrashLaunchContext::loadIfNeededLocked()
{
    if (m_loaded) return;
    m_loaded = true;
    const QByteArray markerBytes = m_storage.read(m_key);
    m_marker.reset();
    if (!markerBytes.isEmpty()) {
        // A marker that does not parse counts as absent, so begin files nothing for it.
        try {
            m_marker = CrashLaunchMarker::fromJson(json::parse(markerBytes), QString());
        } catch (const JsonError&) {
        }
    }
    m_history = launchListFrom<CrashLaunchInterval>(m_storage.read(m_key + QStringLiteral(".crash-history")));
    m_pending = launchListFrom<CrashLaunchMarker>(m_storage.read(m_key + QStringLiteral(".pending-unclean")));
}

std::optional<CrashLaunchMarker> CrashLaunchContext::begin(const QString& build, const QString& osVersion,
                                                           const QString& deviceKind, const QDateTime& now)
{
    std::optional<CrashLaunchMarker> result;
    {
        std::lock_guard guard(m_lock);
        loadIfNeededLocked();
        const CrashLaunchMarker fresh{now, build, osVersion, deviceKind, {}, std::nullopt, false, std::nullopt};
        // Later calls in the process leave a live marker alone and return nothing. They start a
        // new one only after clear has removed it.
        if (m_hasBegun) {
            if (!m_marker) {
                m_marker = fresh;
                m_dirty.insert(m_key);
            }
        } else {
            m_hasBegun = true;
            // Works on a copy, because m_marker is replaced by the fresh marker further down.
            if (std::optional<CrashLaunchMarker> previous = m_marker) {
                if (!previous->build.isEmpty() && !build.isEmpty() && previous->build != build)
                    previous->nextLaunchBuild = build;
                result = previous;
                // The interval runs from the old marker's start to this launch's start. When an
                // eleventh is added, the oldest falls out.
                m_history.append(CrashLaunchInterval{*previous, now});
                while (m_history.size() > maximumHistory) m_history.removeFirst();
                m_dirty.insert(m_key + QStringLiteral(".crash-history"));
                // The keys are written one by one, so a process can end after the pending list is
                // stored but before the new marker is. The next launch then finds the same marker
                // again, and comparing startedAt keeps it from being listed for reporting twice.
                const bool known = std::any_of(m_pending.begin(), m_pending.end(), [&](const CrashLaunchMarker& p) {
                    return p.startedAt == previous->startedAt;
                });
                if (!known) {
                    m_pending.append(*previous);
                    while (m_pending.size() > maximumHistory) m_pending.removeFirst();
                    m_dirty.insert(m_key + QStringLiteral(".pending-unclean"));
                }
            }
            m_marker = fresh;
            m_dirty.insert(m_key);
        }
    }
    // flush takes m_lock itself, so it must run after the block above has released it.
    flush();
    return result;
}

void CrashLaunchContext::record(const QString& category, const QString& name, const QDateTime& now)
{
    if (!isAllowed(category, name)) return;
    {
        std::lock_guard guard(m_lock);
        loadIfNeededLocked();
        // With no marker, as after clear, the breadcrumb is dropped.
        if (m_marker) {
            // Inactive at 10:00, background at 10:01 and active at 10:05 leaves inactiveSince
            // unset; background by itself does not touch it. The memory flag stays set for the
            // life of the marker.
            if (category == QLatin1String("scene") && name == QLatin1String("inactive")) m_marker->inactiveSince = now;
            else if (category == QLatin1String("scene") && name == QLatin1String("active")) m_marker->inactiveSince.reset();
            else if (category == QLatin1String("memory")) m_marker->receivedMemoryWarning = true;
            m_marker->breadcrumbs.append(category + QLatin1Char(':') + name);
            m_marker->breadcrumbs = lastBreadcrumbs(m_marker->breadcrumbs);
            m_dirty.insert(m_key);
        }
    }
    flush();
}

void CrashLaunchContext::recordMacSelection(SelectedTabKind kind, const QDateTime& now)
{
    QString name;
    switch (kind) {
    case SelectedTabKind::none: name = QStringLiteral("home"); break;
    case SelectedTabKind::local: name = QStringLiteral("local_session"); break;
    case SelectedTabKind::remote: name = QStringLiteral("remote_session"); break;
    case SelectedTabKind::viewOnly: name = QStringLiteral("view_only"); break;
    case SelectedTabKind::conversation: name = QStringLiteral("conversation"); break;
    case SelectedTabKind::recording: name = QStringLiteral("recording"); break;
    }
    record(QStringLiteral("screen"), name, now);
    record(QStringLiteral("route"), name, now);
    // Each record call locks and flushes on its own. With a live marker, a remote tab adds
    // screen:remote_session, route:remote_session and session:opened, in that order, taking three
    // of the 20 places.
    if (kind != SelectedTabKind::none) record(QStringLiteral("session"), QStringLiteral("opened"), now);
}

void CrashLaunchContext::clear(bool synchronize)
{
    {
        std::lock_guard guard(m_lock);
        loadIfNeededLocked();
        // An unset marker is flushed as empty bytes, which removes the stored key. History and
        // pending reports are kept.
        m_marker.reset();
        m_dirty.insert(m_key);
    }
    flush();
    if (synchronize && m_storage.synchronize) m_storage.synchronize();
}

QList<CrashLaunchMarker> CrashLaunchContext::pendingUncleanMarkers()
{
    std::lock_guard guard(m_lock);
    loadIfNeededLocked();
    return m_pending;
}

void CrashLaunchContext::completeUncleanReport(const CrashLaunchMarker& marker)
{
    {
        std::lock_guard guard(m_lock);
        loadIfNeededLocked();
        // Matches on startedAt alone, so a copy whose other fields differ still completes its
        // report. If nothing matches, the key is still marked, but flush finds equal bytes and
        // writes nothing.
        m_pending.removeIf([&](const CrashLaunchMarker& p) { return p.startedAt == marker.startedAt; });
        m_dirty.insert(m_key + QStringLiteral(".pending-unclean"));
    }
    flush();
}

std::optional<CrashLaunchInterval> CrashLaunchContext::matchingPreviousInterval(const QDateTime& start, const QDateTime& end)
{
    std::lock_guard guard(m_lock);
    loadIfNeededLocked();
    std::optional<CrashLaunchInterval> found;
    int count = 0;
    for (const CrashLaunchInterval& interval : m_history) {
        if (!interval.overlaps(start, end)) continue;
        ++count;
        found = interval;
    }
    // Gives an answer only when it is unambiguous: with no overlapping interval, or with two, the
    // result is none.
    return count == 1 ? found : std::nullopt;
}

std::optional<CrashLaunchMarker> CrashLaunchContext::currentLaunchMarker()
{
    std::lock_guard guard(m_lock);
    loadIfNeededLocked();
    return m_marker;
}

QList<CrashLaunchInterval> CrashLaunchContext::history()
{
    std::lock_guard guard(m_lock);
    loadIfNeededLocked();
    return m_history;
}

// Must be called without m_lock. Writes one dirty key per pass until none is left.
void CrashLaunchContext::flush()
{
    for (;;) {
        QString key;
        QByteArray value;
        {
            std::lock_guard guard(m_lock);
            // If another thread is writing, this one may leave at once: its key is already in
            // m_dirty, and the writer looks there again after each write.
            if (m_flushing || m_dirty.isEmpty()) return;
            m_flushing = true;
            key = *m_dirty.begin();
            // The key is taken out before the write and the value is copied under the same lock. A
            // change made during the write marks the key again and gets a further pass, so the
            // newest value is stored last.
            m_dirty.erase(m_dirty.begin());
            // Without a marker the value stays empty and the key is removed, whereas an empty list
            // is stored as "[]".
            if (key == m_key) {
                if (m_marker) value = QJsonDocument(m_marker->toJson()).toJson(QJsonDocument::Compact);
            } else if (key == m_key + QStringLiteral(".crash-history")) {
                value = launchListBytes(m_history);
            } else if (key == m_key + QStringLiteral(".pending-unclean")) {
                value = launchListBytes(m_pending);
            }
        }
        // Nothing may escape here, because m_flushing has to be reset below; if it stayed true,
        // every later flush would return without writing.
        try {
            const QByteArray stored = m_storage.read(key);
            if (stored != value) m_storage.write(key, value);
        } catch (...) {
        }
        // This guard ends with the loop pass, before the next pass takes the lock again.
        std::lock_guard guard(m_lock);
        m_flushing = false;
    }
}

} // namespace tolvane
