/*
 * Writes a trimmed snapshot of a conversation into the store and keeps a newest-first index that
 * decides which copies are dropped. `build` does the trimming for every way of saving; `save`
 * writes on the calling thread and queues just the index, while `saveLater` and `saveAsync` queue
 * the whole of `saveJob`. Index updates thus run only as store jobs, one after another, so their
 * read, change and write of the shared list cannot interleave. `load` does not move a conversation
 * up in the index.
 */
#include "TolvaneKit/stores/instantload/ConversationCache.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPromise>

#include <algorithm>

namespace tolvane {

ConversationSnapshot::ConversationSnapshot(QDateTime savedAt_, QList<SessionConversationEvent> events_,
                                           std::optional<QString> cursor_, std::optional<QString> olderBefore_,
                                           bool serverOlder_)
    : savedAt(std::move(savedAt_))
    , events(std::move(events_))
    , cursor(std::move(cursor_))
    , olderBefore(std::move(olderBefore_))
    , serverOlder(serverOlder_)
{
}

QByteArray ConversationSnapshot::toOrderedBytes() const
{
    QJsonArray list;
    for (const SessionConversationEvent& e : events) list.append(e.toJson());
    json::ObjectWriter w;
    w.set(QStringLiteral("v"), v);
    w.set(QStringLiteral("savedAt"), instantload::referenceSeconds(savedAt));
    w.set(QStringLiteral("events"), QJsonValue(list));
    w.setOptional(QStringLiteral("cursor"), cursor);
    w.setOptional(QStringLiteral("olderBefore"), olderBefore);
    w.set(QStringLiteral("serverOlder"), serverOlder);
    return w.toOrderedBytes();
}

ConversationSnapshot ConversationSnapshot::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ConversationSnapshot s;
    // Any version number is accepted here; `load` is what turns away a copy whose version is not
    // 1.
    s.v = r.required<int>(u"v");
    s.savedAt = instantload::decodeDate(r.raw(u"savedAt"), r.pathOf(u"savedAt"));
    s.events = r.required<QList<SessionConversationEvent>>(u"events");
    s.cursor = r.optional<QString>(u"cursor");
    s.olderBefore = r.optional<QString>(u"olderBefore");
    s.serverOlder = r.required<bool>(u"serverOlder");
    return s;
}

namespace ConversationCache {

namespace {

void updateIndex(const QString& conversationKey, InstantLoadStore& store)
{
    // A missing or unreadable index counts as an empty one.
    QStringList index = store.decode<QStringList>(indexKey).value_or(QStringList());
    // Taking the key out first keeps one entry per conversation, so saving it again moves it to
    // the front and uses no second place.
    index.removeAll(conversationKey);
    index.prepend(conversationKey);
    // The copies go before the list is shortened, because their keys are read from its tail. With
    // 30 entries and a new conversation the list has 31, and only the one at position 30, saved
    // longest ago, is removed.
    for (qsizetype i = keepConversations; i < index.size(); ++i) store.remove(index.at(i));
    if (index.size() > keepConversations) index.resize(keepConversations);
    store.encodeWith([&index] { return json::toBytes(QJsonArray::fromStringList(index)); }, indexKey);
}

} // namespace

QString key(const SessionConversationTarget& target)
{
    const QJsonArray parts{target.machine, target.cli, target.id};
    return QStringLiteral("conversation.") + QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact));
}

std::optional<ConversationSnapshot> build(QList<SessionConversationEvent> events, std::optional<QString> cursor,
                                          std::optional<QString> olderBefore, bool serverOlder, const QDateTime& now)
{
    if (events.isEmpty()) return std::nullopt;
    bool cut = false;
    if (events.size() > maxEvents) {
        // Keeps the tail, which holds the newest events: of 320 events the first 20 go.
        events.erase(events.begin(), events.end() - maxEvents);
        cut = true;
    }
    // Each event is encoded once; the list size is the sum of its members,
    // the commas between them and the two brackets.
    QList<qsizetype> sizes;
    sizes.reserve(events.size());
    for (const SessionConversationEvent& e : events) sizes.append(json::toBytes(e.toJson()).size());
    qsizetype first = 0;
    while (events.size() - first >= 2) {
        const qsizetype count = events.size() - first;
        // Events of 100, 200 and 300 bytes give 2 + 2 + 600 = 604 bytes.
        qsizetype size = 2 + (count - 1);
        for (qsizetype i = first; i < events.size(); ++i) size += sizes.at(i);
        if (size <= maxBytes) break;
        // Takes the events as equally large and aims 5% below the limit, so that few rounds are
        // needed. For 100 events of 3,000,000 bytes in all this gives 100 × 0.5 × 0.95 = 47.5, so
        // 47 are kept and 53 dropped. The next round measures the rest exactly.
        const double estimate =
            static_cast<double>(count) * static_cast<double>(maxBytes) / static_cast<double>(size) * 0.95;
        // One event is kept whatever its size, so a single event larger than `maxBytes` is still
        // saved.
        const qsizetype keep = std::max<qsizetype>(1, static_cast<qsizetype>(estimate));
        const qsizetype drop = std::max<qsizetype>(1, count - keep);
        first += drop;
        cut = true;
        if (events.size() - first <= 1) break;
    }
    if (first > 0) events.erase(events.begin(), events.begin() + first);
    // The caller's paging position no longer fits once events are dropped, so older pages must
    // continue from the first event kept. Without a cut the caller's values pass through
    // unchanged.
    if (cut) {
        serverOlder = true;
        olderBefore = events.isEmpty() ? std::nullopt : std::optional<QString>(events.first().eventID);
    }
    return ConversationSnapshot(now, std::move(events), std::move(cursor), std::move(olderBefore), serverOlder);
}

bool hasSavedCopy(const SessionConversationTarget& target, InstantLoadStore& store)
{
    // Looks only for the file, so `load` may still return nothing for the same target.
    return store.hasValue(key(target));
}

std::optional<ConversationSnapshot> load(const SessionConversationTarget& target, InstantLoadStore& store)
{
    std::optional<ConversationSnapshot> snapshot = store.decode<ConversationSnapshot>(key(target));
    // A copy refused here stays in the store, unlike one that fails to decode.
    if (!snapshot || snapshot->v != 1 || snapshot->events.isEmpty()) return std::nullopt;
    return snapshot;
}

void save(const SessionConversationTarget& target, QList<SessionConversationEvent> events,
          std::optional<QString> cursor, std::optional<QString> olderBefore, bool serverOlder,
          const std::shared_ptr<InstantLoadStore>& store)
{
    const auto snapshot = build(std::move(events), std::move(cursor), std::move(olderBefore), serverOlder,
                                QDateTime::currentDateTimeUtc());
    if (!snapshot) return;
    const QString conversationKey = key(target);
    store->encode(*snapshot, conversationKey);
    // The weak pointer keeps a queued index update from prolonging the store's life.
    store->performLater([weak = std::weak_ptr<InstantLoadStore>(store), conversationKey] {
        if (const auto s = weak.lock()) updateIndex(conversationKey, *s);
    });
}

namespace {

std::function<void()> saveJob(const SessionConversationTarget& target, QList<SessionConversationEvent> events,
                              std::optional<QString> cursor, std::optional<QString> olderBefore, bool serverOlder,
                              const std::shared_ptr<InstantLoadStore>& store)
{
    // The job owns its events and encodes them on the worker, which spares the calling thread that
    // cost. `savedAt` is therefore the time the job runs, not the time it was queued.
    return [weak = std::weak_ptr<InstantLoadStore>(store), conversationKey = key(target), events = std::move(events),
            cursor = std::move(cursor), olderBefore = std::move(olderBefore), serverOlder] {
        const auto s = weak.lock();
        if (!s) return;
        const auto snapshot = build(events, cursor, olderBefore, serverOlder, QDateTime::currentDateTimeUtc());
        if (!snapshot) return;
        s->encode(*snapshot, conversationKey);
        // Already on the worker, so the removals it asks for happen at once instead of being
        // queued.
        updateIndex(conversationKey, *s);
    };
}

} // namespace

void saveLater(const SessionConversationTarget& target, QList<SessionConversationEvent> events,
               std::optional<QString> cursor, std::optional<QString> olderBefore, bool serverOlder,
               const std::shared_ptr<InstantLoadStore>& store)
{
    if (events.isEmpty()) return;
    store->performLater(saveJob(target, std::move(events), std::move(cursor), std::move(olderBefore), serverOlder,
                                store));
}

QCoro::Task<void> saveAsync(SessionConversationTarget target, QList<SessionConversationEvent> events,
                            std::optional<QString> cursor, std::optional<QString> olderBefore, bool serverOlder,
                            std::shared_ptr<InstantLoadStore> store)
{
    if (events.isEmpty() || !store) co_return;
    // The promise lives in the job: a job that never runs (store gone)
    // finishes the future as cancelled when it is destroyed.
    auto promise = std::make_shared<QPromise<void>>();
    // Taken before the promise is moved into the job below.
    QFuture<void> done = promise->future();
    promise->start();
    store->performLater([job = saveJob(target, std::move(events), std::move(cursor), std::move(olderBefore),
                                       serverOlder, store),
                         promise = std::move(promise)] {
        job();
        promise->finish();
    });
    // Gives up this coroutine's own reference before waiting; holding it would keep the store
    // alive until the job had run.
    store.reset();
    co_await done;
}

} // namespace ConversationCache

} // namespace tolvane
