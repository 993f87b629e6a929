#include "TolvaneKit/stores/instantload/SessionListCache.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>

namespace tolvane {

SessionListSnapshot::SessionListSnapshot(QDateTime savedAt_, QList<FleetSearchSession> sessions_,
                                         QList<SessionOrganizationEntry> entries_, std::optional<QString> etag_)
    : savedAt(std::move(savedAt_))
    , sessions(std::move(sessions_))
    , entries(std::move(entries_))
    , etag(std::move(etag_))
{
}

QByteArray SessionListSnapshot::toOrderedBytes() const
{
    QJsonArray rows;
    for (const FleetSearchSession& s : sessions) rows.append(s.toJson());
    QJsonArray org;
    for (const SessionOrganizationEntry& e : entries) org.append(e.toJson());
    json::ObjectWriter w;
    w.set(QStringLiteral("v"), v);
    w.set(QStringLiteral("savedAt"), instantload::referenceSeconds(savedAt));
    w.set(QStringLiteral("sessions"), QJsonValue(rows));
    w.set(QStringLiteral("entries"), QJsonValue(org));
    w.setOptional(QStringLiteral("etag"), etag);
    return w.toOrderedBytes();
}

SessionListSnapshot SessionListSnapshot::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionListSnapshot s;
    s.v = r.required<int>(u"v");
    s.savedAt = instantload::decodeDate(r.raw(u"savedAt"), r.pathOf(u"savedAt"));
    s.sessions = r.required<QList<FleetSearchSession>>(u"sessions");
    s.entries = r.required<QList<SessionOrganizationEntry>>(u"entries");
    s.etag = r.optional<QString>(u"etag");
    return s;
}

namespace SessionListCache {

namespace {

std::optional<SessionListSnapshot> current(std::optional<SessionListSnapshot> snapshot)
{
    if (!snapshot || snapshot->v != 1) return std::nullopt;
    return snapshot;
}

/// The row's fingerprint: title, live flag, activity state and type. Compared
/// field by field (the same verdict as joining the four texts with U+001F,
/// without building the text, and without the separator's ambiguity).
struct Signature {
    const QString* title;
    bool live;
    std::optional<SessionActivity::State> activity;
    std::optional<SessionType> type;

    explicit Signature(const FleetSearchSession& row)
        : title(&row.title)
        , live(row.live)
        , activity(row.activity ? std::optional(row.activity->state) : std::nullopt)
        , type(row.type)
    {
    }
    bool operator==(const Signature& o) const
    {
        return live == o.live && activity == o.activity && type == o.type && *title == *o.title;
    }
};

/// A row's identity without building its "machine|cli|id" text: views into
/// the row, which outlives the scan.
struct RowKey {
    QStringView machine;
    QStringView cli;
    QStringView id;

    explicit RowKey(const FleetSearchSession& row)
        : machine(row.machine.rawValue)
        , cli(row.cli.rawValue)
        , id(row.sessionID)
    {
    }
    bool operator==(const RowKey& o) const { return id == o.id && cli == o.cli && machine == o.machine; }
};

size_t qHash(const RowKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.machine, key.cli, key.id);
}

QHash<QString, QString> organizationStates(const QList<SessionOrganizationEntry>& entries)
{
    QHash<QString, QString> states;
    states.reserve(entries.size());
    for (const SessionOrganizationEntry& e : entries) {
        const QString k = e.orgKey();
        if (states.contains(k)) continue;
        states.insert(k, (e.isPinned() ? QStringLiteral("true|") : QStringLiteral("false|")) +
                             (e.isArchived() ? QStringLiteral("true") : QStringLiteral("false")));
    }
    return states;
}

} // namespace

QString scope(bool showWorkersAndAutomation)
{
    return showWorkersAndAutomation ? QStringLiteral("all") : QStringLiteral("main");
}

QString key(const QString& scope)
{
    return QStringLiteral("session-list.") + scope;
}

std::optional<SessionListSnapshot> load(const QString& scope, InstantLoadStore& store)
{
    return current(store.decode<SessionListSnapshot>(key(scope)));
}

QCoro::Task<std::optional<SessionListSnapshot>> loadAsync(QString scope, std::shared_ptr<InstantLoadStore> store)
{
    if (!store) co_return std::nullopt;
    auto decoded = store->decodeAsync<SessionListSnapshot>(key(scope));
    store.reset();
    co_return current(co_await std::move(decoded));
}

void save(const SessionListSnapshot& snapshot, const QString& scope, InstantLoadStore& store)
{
    store.encode(snapshot, key(scope));
}

void saveLater(SessionListSnapshot snapshot, const QString& scope, InstantLoadStore& store)
{
    store.encodeLater(std::move(snapshot), key(scope));
}

QSet<QString> changedKeys(const QList<FleetSearchSession>& old, const QList<FleetSearchSession>& fresh)
{
    QSet<QString> changed;
    if (old.isEmpty()) return changed;
    QHash<RowKey, Signature> before;
    before.reserve(old.size());
    for (const FleetSearchSession& row : old) {
        const RowKey key(row);
        if (!before.contains(key)) before.insert(key, Signature(row));
    }
    for (const FleetSearchSession& row : fresh) {
        const auto found = before.constFind(RowKey(row));
        if (found == before.cend() || !(*found == Signature(row))) changed.insert(row.id());
    }
    return changed;
}

QSet<QString> changedOrganization(const QList<SessionOrganizationEntry>& old,
                                  const QList<SessionOrganizationEntry>& fresh)
{
    QSet<QString> changed;
    if (old.isEmpty()) return changed;
    static const QString none = QStringLiteral("false|false");
    const QHash<QString, QString> before = organizationStates(old);
    const QHash<QString, QString> after = organizationStates(fresh);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key(), none) != it.value()) changed.insert(it.key());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key(), none) != it.value()) changed.insert(it.key());
    return changed;
}

} // namespace SessionListCache

} // namespace tolvane
