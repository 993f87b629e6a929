/*
 * Holds tag entries in a hash by row key and feeds it from two sides: `refresh` swaps in a whole
 * index through `applyIndex`, while `add` and `remove` hand their request to `write`, which
 * patches one row through `applyUpdate`. A real clean-up changes no entry itself but runs
 * `refresh` afterwards. The queries compute their results from the hash on each call. Coroutines
 * that touch the store after a wait check a `QPointer` first, as the store may have been deleted
 * meanwhile.
 */
#include "TolvaneKit/stores/tags/SessionTagsStore.h"

#include "TolvaneKit/stores/tags/SessionTagFailure.h"

#include "TolvaneKit/core/Log.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace tolvane {

namespace {

// Must build the same key as `SessionTagEntry::rowKey()`, under which `applyIndex` files entries:
// m1, c1 and s1 give "m1|c1|s1". A difference would make lookups miss and `applyUpdate` add a
// second entry for the row.
QString tagsRowKey(const QString& machine, const QString& cli, const QString& id)
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

} // namespace

SessionTagsStore::SessionTagsStore(APIClient client, URLSession* session, QObject* parent)
    : QObject(parent)
    , m_api(std::move(client), session)
{
}

QList<SessionTag> SessionTagsStore::tags(const QString& rowKey) const
{
    const auto it = m_entries.constFind(rowKey);
    return it == m_entries.constEnd() ? QList<SessionTag>() : it->tags;
}

QList<SessionTag> SessionTagsStore::tags(const QString& machine, const QString& cli, const QString& id) const
{
    return tags(tagsRowKey(machine, cli, id));
}

std::optional<SessionTagEntry> SessionTagsStore::entry(const QString& rowKey) const
{
    const auto it = m_entries.constFind(rowKey);
    if (it == m_entries.constEnd()) return std::nullopt;
    return *it;
}

bool SessionTagsStore::isAutomation(const QString& machine, const QString& cli, const QString& id) const
{
    const auto it = m_entries.constFind(tagsRowKey(machine, cli, id));
    if (it == m_entries.constEnd()) return false;
    // Both parts count: an owner tag that is also called "automation" does not make the row an
    // automation.
    return std::any_of(it->tags.cbegin(), it->tags.cend(),
                       [](const SessionTag& t) { return t.system && t.name == QLatin1String("automation"); });
}

// Splits names into two sets, which drops repeats, then sorts each, as a `QSet` has no order. With
// system name "automation" and owner names "beta", "Zed" and "automation" the result is
// automation, Zed, beta: capitals sort first and the shared name is kept only as a system one.
QStringList SessionTagsStore::presentTagNames() const
{
    QSet<QString> system;
    QSet<QString> user;
    for (const SessionTagEntry& e : m_entries)
        for (const SessionTag& t : e.tags) (t.system ? system : user).insert(t.name);
    QStringList systemNames(system.cbegin(), system.cend());
    std::sort(systemNames.begin(), systemNames.end());
    QStringList userNames;
    for (const QString& name : user)
        if (!system.contains(name)) userNames.append(name);
    std::sort(userNames.begin(), userNames.end());
    return systemNames + userNames;
}

QStringList SessionTagsStore::presentUserTagNames() const
{
    QSet<QString> user;
    for (const SessionTagEntry& e : m_entries)
        for (const SessionTag& t : e.tags)
            if (!t.system) user.insert(t.name);
    QStringList names(user.cbegin(), user.cend());
    std::sort(names.begin(), names.end());
    return names;
}

QHash<QString, QSet<QString>> SessionTagsStore::namesByRow() const
{
    QHash<QString, QSet<QString>> out;
    out.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        QSet<QString> names;
        names.reserve(it->tags.size());
        for (const SessionTag& t : it->tags) names.insert(t.name);
        out.insert(it.key(), std::move(names));
    }
    return out;
}

void SessionTagsStore::applyIndex(SessionTagIndex index)
{
    QHash<QString, SessionTagEntry> fresh;
    fresh.reserve(index.tags.size());
    for (SessionTagEntry& e : index.tags) {
        // The key is taken first because the entry is moved away right after; of two entries with
        // one key the later stays.
        QString key = e.rowKey();
        fresh.insert(std::move(key), std::move(e));
    }
    if (fresh != m_entries) {
        m_entries = std::move(fresh);
        Q_EMIT entriesChanged();
    }
    if (index.limits && *index.limits != m_limits) {
        m_limits = std::move(*index.limits);
        Q_EMIT limitsChanged();
    }
    // Clears the last failure even when nothing differed, so that the same failure after a success
    // is logged anew.
    setError(std::nullopt);
}

QCoro::Task<void> SessionTagsStore::refresh(CancellationToken token)
{
    QPointer<SessionTagsStore> self(this);
    std::optional<SessionTagIndex> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<SessionTagIndex> request = m_api.index(token);
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (answer) {
        applyIndex(std::move(*answer));
        co_return;
    }
    if (token.isCancelled() || SessionTagFailure::isCancellation(failure)) co_return;
    const QString text = SessionTagFailure::text(failure);
    if (text == m_error) co_return;
    Log::failure(QStringLiteral("session tags refresh failed: ") + text);
    setError(text);
}

QCoro::Task<std::optional<QString>> SessionTagsStore::add(QString tag, SessionTagIdentity session)
{
    return write(QStringLiteral("add"), m_api.add(std::move(tag), std::move(session)));
}

QCoro::Task<std::optional<QString>> SessionTagsStore::remove(QString tag, SessionTagIdentity session)
{
    return write(QStringLiteral("remove"), m_api.remove(std::move(tag), std::move(session)));
}

QCoro::Task<std::optional<QString>> SessionTagsStore::write(QString label, QCoro::Task<SessionTagUpdate> operation)
{
    QPointer<SessionTagsStore> self(this);
    std::optional<SessionTagUpdate> answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(operation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (answer) {
        // The server has confirmed the change either way, so success is returned even when the
        // store is gone.
        if (self) applyUpdate(*answer);
        co_return std::nullopt;
    }
    const QString text = SessionTagFailure::text(failure);
    Log::failure(QStringLiteral("session tag %1 failed: %2").arg(label, text));
    co_return text;
}

void SessionTagsStore::applyUpdate(const SessionTagUpdate& update)
{
    const SessionTagUpdate::Session& s = update.session;
    const QString key = tagsRowKey(s.machine, s.cli, s.id);
    // An update that leaves no tags drops the row's entry, and observers hear of it only if there
    // was one.
    if (s.tags.isEmpty()) {
        if (m_entries.remove(key) > 0) Q_EMIT entriesChanged();
        return;
    }
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        if (it->tags == s.tags) return;
        // Only the tags are replaced; the entry's other fields keep their values.
        it->tags = s.tags;
    } else {
        m_entries.insert(key, SessionTagEntry{s.machine, s.cli, s.id, s.tags, std::nullopt, std::nullopt, std::nullopt});
    }
    Q_EMIT entriesChanged();
}

QCoro::Task<SessionTagCleanupResult> SessionTagsStore::previewCleanup(SessionTagCleanupTarget target)
{
    QCoro::Task<SessionTagCleanupResult> preview = m_api.cleanup(std::move(target), true);
    co_return co_await std::move(preview);
}

QCoro::Task<SessionTagCleanupResult> SessionTagsStore::cleanup(SessionTagCleanupTarget target)
{
    QPointer<SessionTagsStore> self(this);
    QCoro::Task<SessionTagCleanupResult> run = m_api.cleanup(std::move(target), false);
    SessionTagCleanupResult result = co_await std::move(run);
    if (self) {
        // `refresh` keeps its own failure in `error`, so the finished clean-up's result is
        // returned even when the reload fails.
        QCoro::Task<void> reload = self->refresh();
        co_await std::move(reload);
    }
    co_return result;
}

void SessionTagsStore::setError(std::optional<QString> error)
{
    // An equal value emits nothing, which keeps repeated successes silent, since each clears an
    // error that is already absent.
    if (error == m_error) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

} // namespace tolvane
