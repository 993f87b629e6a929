#include "TolvaneKit/stores/instantload/SessionListCache.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"

#include <QtCore/QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QJsonArray>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

SessionListSnapshot::SessionListSnapshot(QDateTime savedAt_, QList<FleetSearchSession> sessions_,
                                         QList<SessionOrganizationEntry> entries_, std::optional<QString> etag_)
    : savedAt(std::move(savedAt_))
    , sessions(std::move(sessions_))
    , entries(std::move(entries_))
    , etag(std::move(etag_))
{
}

namespace {

/// A text member's value as Qt's compact writer gives it. Plain text (no
/// quote, backslash, control character, surrogate or non-character) is its
/// own UTF-8 between quotes; anything else is left to Qt's writer, so the
/// bytes are always the writer's own.
void appendSessionListText(QByteArray& out, const QString& text)
{
    bool ascii = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if (u < 0x20 || u == u'"' || u == u'\\') {
                out += json::toBytes(QJsonValue(text));
                return;
            }
            continue;
        }
        ascii = false;
        if (QChar::isSurrogate(u) || (u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE) {
            out += json::toBytes(QJsonValue(text));
            return;
        }
    }
    out += '"';
    if (ascii) {
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char* to = out.data() + at;
        for (const QChar c : text) *to++ = char(c.unicode());
    } else {
        out += text.toUtf8();
    }
    out += '"';
}

/// The members of a row's object (`FleetSearchSession::toJson`), each
/// written by `appendSessionListRow` below.
enum class SessionListMember {
    machine, machineName, cli, cliName, id, title, live, resumable, local, attached, cwd, tags, created, modified,
    lastUsedAt, type, parent, workers, resumeOnRestart, handoff, activity, restart, rudez
};

/// The members in the order a QJsonObject keeps its keys (sorted), which
/// is the order its compact bytes have.
const std::vector<std::pair<SessionListMember, QLatin1StringView>>& sessionListMembers()
{
    using M = SessionListMember;
    using L = QLatin1StringView;
    // Never destroyed: the instant-load worker may still write a snapshot
    // while the process exits, after function statics made later than the
    // shared store are gone.
    static const auto* const members = [] {
        auto* out = new std::vector<std::pair<M, L>>{
            {M::machine, L("machine")}, {M::machineName, L("machineName")}, {M::cli, L("cli")},
            {M::cliName, L("cliName")}, {M::id, L("id")}, {M::title, L("title")}, {M::live, L("live")},
            {M::resumable, L("resumable")}, {M::local, L("local")}, {M::attached, L("attached")}, {M::cwd, L("cwd")},
            {M::tags, L("tags")}, {M::created, L("created")}, {M::modified, L("modified")},
            {M::lastUsedAt, L("lastUsedAt")}, {M::type, L("type")}, {M::parent, L("parent")},
            {M::workers, L("workers")}, {M::resumeOnRestart, L("resumeOnRestart")}, {M::handoff, L("handoff")},
            {M::activity, L("activity")}, {M::restart, L("restart")}, {M::rudez, L("rudez")}};
        std::sort(out->begin(), out->end(), [](const auto& a, const auto& b) { return std::string_view(a.second.data(), size_t(a.second.size())) < std::string_view(b.second.data(), size_t(b.second.size())); });
        return out;
    }();
    return *members;
}

/// The compact bytes of `QJsonDocument(row.toJson())`, written straight from
/// the row (building the QJsonObject of every row costs far more than the
/// writing). The nested records, rare and small, still go through theirs.
void appendSessionListRow(QByteArray& out, const FleetSearchSession& row)
{
    using M = SessionListMember;
    out += '{';
    bool first = true;
    const auto key = [&](QLatin1StringView name) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out.append(name.data(), name.size());
        out += "\":";
    };
    const auto text = [&](QLatin1StringView name, const QString& value) {
        key(name);
        appendSessionListText(out, value);
    };
    const auto flag = [&](QLatin1StringView name, bool value) {
        key(name);
        out += value ? "true" : "false";
    };
    const auto optionalText = [&](QLatin1StringView name, const std::optional<QString>& value) {
        if (value) text(name, *value);
    };
    const auto record = [&](QLatin1StringView name, const auto& value) {
        if (!value) return;
        key(name);
        out += json::toBytes(json::ObjectWriter::encode(*value));
    };
    for (const auto& [member, name] : sessionListMembers()) {
        switch (member) {
        case M::machine: text(name, row.machine.rawValue); break;
        case M::machineName: text(name, row.machineName); break;
        case M::cli: text(name, row.cli.rawValue); break;
        case M::cliName: text(name, row.cliName); break;
        case M::id: text(name, row.sessionID); break;
        case M::title: text(name, row.title); break;
        case M::live: flag(name, row.live); break;
        case M::resumable: flag(name, row.resumable); break;
        case M::local: flag(name, row.local); break;
        case M::attached: flag(name, row.attached); break;
        case M::cwd: text(name, row.cwd); break;
        case M::tags:
            if (row.tags) {
                key(name);
                out += '[';
                for (qsizetype i = 0; i < row.tags->size(); ++i) {
                    if (i) out += ',';
                    appendSessionListText(out, row.tags->at(i));
                }
                out += ']';
            }
            break;
        case M::created: optionalText(name, row.created()); break;
        case M::modified: optionalText(name, row.modified); break;
        case M::lastUsedAt: optionalText(name, row.lastUsedAt()); break;
        case M::type:
            if (row.type) text(name, SessionTypes::toString(*row.type));
            break;
        case M::parent: record(name, row.parent); break;
        case M::workers: record(name, row.workers); break;
        case M::resumeOnRestart: record(name, row.resumeOnRestart); break;
        case M::handoff: record(name, row.handoff); break;
        case M::activity: record(name, row.activity); break;
        case M::restart: record(name, row.restart); break;
        case M::rudez: record(name, row.rudez); break;
        }
    }
    out += '}';
}

} // namespace

QByteArray SessionListSnapshot::toOrderedBytes() const
{
    // Keys "v", "savedAt", "sessions", "entries", "etag" in that order, as
    // json::ObjectWriter::toOrderedBytes writes them.
    QJsonArray org;
    for (const SessionOrganizationEntry& e : entries) org.append(e.toJson());
    QByteArray out;
    out.reserve(sessions.size() * 512 + entries.size() * 160 + 256);
    out += "{\"v\":";
    out += json::toBytes(QJsonValue(v));
    out += ",\"savedAt\":";
    out += json::toBytes(QJsonValue(instantload::referenceSeconds(savedAt)));
    out += ",\"sessions\":[";
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        if (i) out += ',';
        appendSessionListRow(out, sessions.at(i));
    }
    out += "],\"entries\":";
    out += json::toBytes(QJsonValue(org));
    if (etag) {
        out += ",\"etag\":";
        out += json::toBytes(QJsonValue(*etag));
    }
    out += '}';
    return out;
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

namespace {

/// The members of a copy read from its bytes, by the rules of `fromJson`.
SessionListSnapshot sessionListFromNode(json::BytesNode& node)
{
    using L = QLatin1StringView;
    SessionListSnapshot s;
    enum : unsigned { kV = 1, kSavedAt = 2, kSessions = 4, kEntries = 8 };
    unsigned seen = 0;
    node.members([&](const json::Key& key, json::BytesNode& v) {
        if (key == L("v")) {
            s.v = json::required<int>(v);
            seen |= kV;
        } else if (key == L("savedAt")) {
            s.savedAt = instantload::decodeDate(v.value(), v.path().toString());
            seen |= kSavedAt;
        } else if (key == L("sessions")) {
            s.sessions = json::required<QList<FleetSearchSession>>(v);
            seen |= kSessions;
        } else if (key == L("entries")) {
            s.entries = json::required<QList<SessionOrganizationEntry>>(v);
            seen |= kEntries;
        } else if (key == L("etag")) {
            s.etag = json::optional<QString>(v);
        }
    });
    if (seen != (kV | kSavedAt | kSessions | kEntries))
        json::fail(node.path(), QStringLiteral("missing member")); // named again by fromJson
    return s;
}

} // namespace

SessionListSnapshot SessionListSnapshot::fromBytes(const QByteArray& bytes)
{
    std::optional<SessionListSnapshot> out;
    if (json::bytes::readDocument(bytes, [&](json::BytesNode& root) { out.emplace(sessionListFromNode(root)); }))
        return std::move(*out);
    // Rare: the value form reads the bytes again and decides, naming the
    // fault as it always has.
    return json::decode<SessionListSnapshot>(json::parse(bytes), {});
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

/// Rows ahead of the one being read whose texts are fetched early: each
/// row's texts live in allocations of their own, and a scan that waits for
/// each in turn spends most of its time waiting.
constexpr qsizetype changedKeysAhead = 8;

void prefetchKeyTexts(const FleetSearchSession& row)
{
    __builtin_prefetch(row.sessionID.constData());
    __builtin_prefetch(row.cli.rawValue.constData());
    __builtin_prefetch(row.machine.rawValue.constData());
    __builtin_prefetch(row.title.constData());
}

/// A plain (unkeyed) hash of a row's identity, eight bytes at a time: the
/// table lives for one scan of the owner's own rows, and Qt's keyed string
/// hash costs several times as much per row.
quint64 hashRowKey(const RowKey& key) noexcept
{
    const auto mix = [](quint64 h, quint64 word) {
        h ^= word;
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    };
    const auto text = [&mix](quint64 h, QStringView v) {
        const char16_t* units = v.utf16();
        const size_t size = size_t(v.size());
        size_t at = 0;
        for (; at + 4 <= size; at += 4) {
            quint64 word;
            std::memcpy(&word, units + at, 8);
            h = mix(h, word);
        }
        quint64 tail = quint64(size) << 48;
        for (; at < size; ++at) tail = (tail << 16) ^ units[at];
        return mix(h, tail);
    };
    return text(text(text(0x243F6A8885A308D3ull, key.id), key.cli), key.machine);
}

/// The hashes of a list's identities, their texts fetched a few rows ahead.
std::vector<quint64> hashRowKeys(const QList<FleetSearchSession>& rows)
{
    std::vector<quint64> hashes(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i + changedKeysAhead < rows.size()) prefetchKeyTexts(rows.at(i + changedKeysAhead));
        hashes[size_t(i)] = hashRowKey(RowKey(rows.at(i)));
    }
    return hashes;
}

/// The old rows by identity, first row of a key only: open addressing over
/// positions, each slot with a part of its hash so a probe rarely reads a
/// row. Small enough to stay in the nearest caches.
class ChangedKeysTable {
public:
    explicit ChangedKeysTable(const QList<FleetSearchSession>& rows)
        : m_rows(rows)
    {
        size_t capacity = 16;
        while (capacity < size_t(rows.size()) + size_t(rows.size()) / 2) capacity *= 2;
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
        const std::vector<quint64> hashes = hashRowKeys(rows);
        for (size_t i = 0; i < hashes.size(); ++i) {
            if (i + changedKeysAhead < hashes.size()) prefetchSlot(hashes[i + changedKeysAhead]);
            const quint64 hash = hashes[i];
            for (size_t at = size_t(hash) & m_mask;; at = (at + 1) & m_mask) {
                Slot& slot = m_slots[at];
                if (slot.index < 0) {
                    slot = Slot{tag(hash), qint32(i)};
                    break;
                }
                if (slot.tag == tag(hash) && RowKey(m_rows.at(slot.index)) == RowKey(m_rows.at(qsizetype(i))))
                    break; // a later duplicate: the first row stays
            }
        }
    }

    void prefetchSlot(quint64 hash) const { __builtin_prefetch(&m_slots[size_t(hash) & m_mask]); }

    /// The first old row with this identity (of hash `hash`), or null.
    const FleetSearchSession* find(const RowKey& key, quint64 hash) const
    {
        for (size_t at = size_t(hash) & m_mask;; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.index < 0) return nullptr;
            if (slot.tag == tag(hash)) {
                const FleetSearchSession& row = m_rows.at(slot.index);
                if (RowKey(row) == key) return &row;
            }
        }
    }

private:
    struct Slot {
        quint32 tag = 0;
        qint32 index = -1;
    };
    static quint32 tag(quint64 hash) { return quint32(hash >> 32); }

    const QList<FleetSearchSession>& m_rows;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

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

QFuture<SnapshotBox> readOnWorker(QString scope, std::shared_ptr<InstantLoadStore> store, SnapshotPreparation prepare)
{
    std::weak_ptr<InstantLoadStore> weak = store;
    store.reset();
    // As `decodeAsync`: the value travels in a box its reader empties.
    return QtConcurrent::run([weak, name = key(scope), prepare = std::move(prepare)]() -> SnapshotBox {
        auto box = std::make_shared<std::optional<SessionListSnapshot>>();
        if (const auto held = weak.lock()) *box = current(held->decode<SessionListSnapshot>(name));
        if (*box && prepare) prepare(**box);
        return box;
    });
}

QCoro::Task<std::optional<SessionListSnapshot>> loadAsync(QString scope, std::shared_ptr<InstantLoadStore> store,
                                                          SnapshotPreparation prepare)
{
    if (!prepare) co_return co_await loadAsync(std::move(scope), std::move(store));
    if (!store) co_return std::nullopt;
    QFuture<SnapshotBox> future = readOnWorker(std::move(scope), std::move(store), std::move(prepare));
    const SnapshotBox box = co_await std::move(future);
    std::optional<SessionListSnapshot> value = std::move(*box);
    co_return value;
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
    const ChangedKeysTable before(old);
    const std::vector<quint64> hashes = hashRowKeys(fresh);
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (i + changedKeysAhead < fresh.size()) {
            before.prefetchSlot(hashes[size_t(i + changedKeysAhead)]);
            __builtin_prefetch(fresh.at(i + changedKeysAhead).title.constData());
        }
        const FleetSearchSession& row = fresh.at(i);
        const FleetSearchSession* found = before.find(RowKey(row), hashes[size_t(i)]);
        if (!found || !(Signature(*found) == Signature(row))) changed.insert(row.id());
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
