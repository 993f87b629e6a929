#pragma once
// Per-session composer leftovers in preferences, and the registry that hands
// out one conversation store per session and decides when it runs.
//
// The registry is written against the store's small interface
// (`ConversationWorkspaceStore`): what it needs is the store's target, a way
// to paint its saved copy, and start / stop. A store type plugs in by
// implementing it; `StoreFactory` makes new stores (the application installs
// the real conversation store's factory once).

#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tolvane {

class Preferences;
class SessionDraftDiskStore;

/// What the registry needs of a conversation store.
class ConversationWorkspaceStore {
public:
    virtual ~ConversationWorkspaceStore() = default;
    virtual const SessionConversationTarget& target() const = 0;
    /// Starts painting the saved copy; safe to call repeatedly.
    virtual void beginSavedCopyRestore() = 0;
    /// Opens the conversation; ignored while it already runs. Main thread.
    virtual QCoro::Task<void> start() = 0;
    /// Stops the stream and polling; the store can start again.
    virtual void stop() = 0;
};

class SessionConversationWorkspaceRegistry {
public:
    using Store = ConversationWorkspaceStore;
    using StoreFactory =
        std::function<std::shared_ptr<Store>(const APIClient& client, const SessionConversationTarget& target)>;

    explicit SessionConversationWorkspaceRegistry(StoreFactory factory = {});

    /// The process-wide registry; its factory is installed by the application.
    static SessionConversationWorkspaceRegistry& shared();
    void setFactory(StoreFactory factory) { m_factory = std::move(factory); }

    /// The session's store, made (and its saved copy painted) on first request;
    /// `client` is used only then. A store made for another server (the
    /// owner changed the address and signed in again) is stopped and made
    /// anew with `client`. Null when no factory is installed.
    std::shared_ptr<Store> store(const APIClient& client, const SessionConversationTarget& target);
    /// Records the holder, paints the saved copy and starts the store.
    QCoro::Task<void> activate(std::shared_ptr<Store> store, QUuid holder);
    /// Drops the holder; the last one leaving stops the store (which is kept).
    void deactivate(const std::shared_ptr<Store>& store, const QUuid& holder);
    int activeHolderCount(const SessionConversationTarget& target) const;
    void remove(const SessionConversationTarget& target);
    void reset();

private:
    StoreFactory m_factory;
    QHash<QString, std::shared_ptr<Store>> m_stores;
    QHash<QString, QUrl> m_servers; // the base URL each store was made for
    QHash<QString, QSet<QUuid>> m_activeHolders;
};

/// The staged attachments of a session: "session.conversation.attachments." + key.
namespace SessionConversationAttachments {
QList<SessionAttachment> load(const SessionConversationTarget& target, Preferences* defaults = nullptr);
void save(const QList<SessionAttachment>& attachments, const SessionConversationTarget& target,
          Preferences* defaults = nullptr);
void clear(const SessionConversationTarget& target, Preferences* defaults = nullptr);
} // namespace SessionConversationAttachments

/// Plain composer text of a session, from its draft file or the legacy key.
namespace SessionConversationDrafts {
QString load(const SessionConversationTarget& target, Preferences* defaults = nullptr,
             SessionDraftDiskStore* disk = nullptr);
void save(const QString& text, const SessionConversationTarget& target, SessionDraftDiskStore* disk = nullptr);
void clear(const SessionConversationTarget& target, SessionDraftDiskStore* disk = nullptr);
} // namespace SessionConversationDrafts

} // namespace tolvane
