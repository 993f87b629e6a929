/*
 * Maps each session's workspace key to one store, the base URL it was made for and the set of
 * holders that keep it running. `store` creates and paints, `activate` and `deactivate` add and
 * drop holders, and the last holder to leave stops the store without taking it out of the map. The
 * two namespaces further down keep composer leftovers under the same key: staged attachments as
 * JSON in preferences, plain text in the draft store, with preferences as a fallback for reading.
 */
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace tolvane {

namespace {
const QString kWorkspaceAttachmentsPrefix = QStringLiteral("session.conversation.attachments.");
const QString kWorkspaceDraftPrefix = QStringLiteral("session.conversation.draft.");

// Runs `f` on the given preferences, or on a default-constructed object that is gone once `f`
// returns; the result is handed back by value.
template <class F> auto withDefaults(Preferences* defaults, F&& f)
{
    if (defaults) return f(*defaults);
    Preferences standard;
    return f(standard);
}
} // namespace

// ---- Registry ----

SessionConversationWorkspaceRegistry::SessionConversationWorkspaceRegistry(StoreFactory factory)
    : m_factory(std::move(factory))
{
}

SessionConversationWorkspaceRegistry& SessionConversationWorkspaceRegistry::shared()
{
    static SessionConversationWorkspaceRegistry registry;
    return registry;
}

std::shared_ptr<SessionConversationWorkspaceRegistry::Store>
SessionConversationWorkspaceRegistry::store(const APIClient& client, const SessionConversationTarget& target)
{
    const QString key = target.workspaceKey();
    if (const auto existing = m_stores.value(key)) {
        if (m_servers.value(key) == client.baseURL()) return existing;
        // Made for another server: its client would send this server's
        // cookie there.
        m_activeHolders.remove(key);
        m_stores.remove(key);
        m_servers.remove(key);
        // Stopped once the maps no longer name it, so a call back into the registry from stop()
        // can't get the old store; `existing` keeps it alive meanwhile.
        existing->stop();
    }
    if (!m_factory) return nullptr;
    std::shared_ptr<Store> created = m_factory(client, target);
    // A null from the factory is not remembered, so the next request asks the factory again.
    if (!created) return nullptr;
    created->beginSavedCopyRestore();
    m_stores.insert(key, created);
    m_servers.insert(key, client.baseURL());
    return created;
}

// Store and holder are taken by value, so the coroutine frame keeps the store alive while its
// start is awaited.
QCoro::Task<void> SessionConversationWorkspaceRegistry::activate(std::shared_ptr<Store> store, QUuid holder)
{
    if (!store) co_return;
    // Recorded before the await, so the holder counts while the store is still starting. Being a
    // set, it counts a holder that activates twice once, and one `deactivate` drops it.
    m_activeHolders[store->target().workspaceKey()].insert(holder);
    store->beginSavedCopyRestore();
    try {
        QCoro::Task<void> started = store->start();
        co_await std::move(started);
    } catch (const std::exception&) {
        // The store reports its own failures.
    }
}

void SessionConversationWorkspaceRegistry::deactivate(const std::shared_ptr<Store>& store, const QUuid& holder)
{
    if (!store) return;
    const QString key = store->target().workspaceKey();
    auto holders = m_activeHolders.find(key);
    // A key without a holder entry, as after `remove` or `reset`, goes straight on to stop().
    if (holders != m_activeHolders.end()) {
        holders->remove(holder);
        // With holders A and B, A's leaving returns here and the store runs on; B's leaving
        // empties the set, erases the entry and stops the store.
        if (!holders->isEmpty()) return;
        m_activeHolders.erase(holders);
    }
    store->stop();
}

int SessionConversationWorkspaceRegistry::activeHolderCount(const SessionConversationTarget& target) const
{
    return int(m_activeHolders.value(target.workspaceKey()).size());
}

void SessionConversationWorkspaceRegistry::remove(const SessionConversationTarget& target)
{
    const QString key = target.workspaceKey();
    m_activeHolders.remove(key);
    m_servers.remove(key);
    // take() empties the map slot first, while the local pointer keeps the store alive through
    // stop().
    if (const std::shared_ptr<Store> store = m_stores.take(key)) store->stop();
}

void SessionConversationWorkspaceRegistry::reset()
{
    m_activeHolders.clear();
    m_servers.clear();
    // Moved out before the loop, so m_stores is already empty if stop() leads back into the
    // registry, and the iteration can't be disturbed.
    const auto stores = std::exchange(m_stores, {});
    for (const auto& store : stores) store->stop();
}

// ---- Staged attachments ----

namespace SessionConversationAttachments {

QList<SessionAttachment> load(const SessionConversationTarget& target, Preferences* defaults)
{
    return withDefaults(defaults, [&](Preferences& prefs) {
        const QVariant data = prefs.value(kWorkspaceAttachmentsPrefix + target.workspaceKey());
        if (!data.isValid()) return QList<SessionAttachment>{};
        try {
            return json::decodeList<SessionAttachment>(json::parse(data.toByteArray()), QString());
        } catch (const std::exception&) {
            // Data that doesn't decode reads as no attachments and is left in place; the next
            // `save` replaces or removes it.
            return QList<SessionAttachment>{};
        }
    });
}

void save(const QList<SessionAttachment>& attachments, const SessionConversationTarget& target, Preferences* defaults)
{
    withDefaults(defaults, [&](Preferences& prefs) {
        const QString key = kWorkspaceAttachmentsPrefix + target.workspaceKey();
        // An empty list removes the key instead of storing "[]", and `load` answers a missing key
        // with an empty list. `clear` relies on this branch.
        if (attachments.isEmpty()) {
            if (prefs.contains(key)) prefs.remove(key);
            return 0;
        }
        QJsonArray list;
        for (const SessionAttachment& a : attachments) list.append(a.toJson());
        prefs.setValue(key, QJsonDocument(list).toJson(QJsonDocument::Compact));
        return 0;
    });
}

void clear(const SessionConversationTarget& target, Preferences* defaults)
{
    save({}, target, defaults);
}

} // namespace SessionConversationAttachments

// ---- Plain drafts ----

namespace SessionConversationDrafts {

QString load(const SessionConversationTarget& target, Preferences* defaults, SessionDraftDiskStore* disk)
{
    SessionDraftDiskStore& store = disk ? *disk : SessionDraftDiskStore::shared();
    const QString key = target.workspaceKey();
    // A record in the draft store wins even when its text is empty; the preferences key is read
    // only when there is no record.
    if (store.hasRecord(key)) return store.plainText(key);
    return withDefaults(defaults, [&](Preferences& prefs) { return prefs.string(kWorkspaceDraftPrefix + key).value_or(QString()); });
}

void save(const QString& text, const SessionConversationTarget& target, SessionDraftDiskStore* disk)
{
    SessionDraftDiskStore& store = disk ? *disk : SessionDraftDiskStore::shared();
    store.savePlainText(text, target.workspaceKey());
}

void clear(const SessionConversationTarget& target, SessionDraftDiskStore* disk)
{
    save(QString(), target, disk);
}

} // namespace SessionConversationDrafts

} // namespace tolvane
