#pragma once
// The saved copy of one conversation (its newest events and paging state),
// kept in an InstantLoadStore, and the index that keeps the 30 conversations
// saved most recently.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tolvane {

class InstantLoadStore;

struct ConversationSnapshot {
    int v = 1;
    QDateTime savedAt;
    QList<SessionConversationEvent> events;
    std::optional<QString> cursor;
    std::optional<QString> olderBefore;
    bool serverOlder = false;

    ConversationSnapshot() = default;
    ConversationSnapshot(QDateTime savedAt, QList<SessionConversationEvent> events, std::optional<QString> cursor,
                         std::optional<QString> olderBefore, bool serverOlder);

    /// Keys "v", "savedAt" (seconds since 2001), "events", "cursor"?,
    /// "olderBefore"?, "serverOlder", in that order.
    QByteArray toOrderedBytes() const;
    /// Strict: a missing required key or a wrong type fails.
    static ConversationSnapshot fromJson(const QJsonValue& value, const QString& path = {});

    bool operator==(const ConversationSnapshot&) const = default;
};

namespace ConversationCache {

inline constexpr int keepConversations = 30;
inline constexpr int maxEvents = 300;
inline constexpr qsizetype maxBytes = 1'500'000;
inline const QString indexKey = QStringLiteral("conversation.index");

/// "conversation." followed by the JSON array of machine, CLI and session id
/// (["m","c","id"]): each part JSON-escaped, so no two sessions share a key.
QString key(const SessionConversationTarget& target);
/// The snapshot a save would write (nothing for no events): the newest 300
/// events, cut further to fit the byte limit; a cut sets `serverOlder` and
/// `olderBefore` to the first kept event's id.
std::optional<ConversationSnapshot> build(QList<SessionConversationEvent> events, std::optional<QString> cursor,
                                          std::optional<QString> olderBefore, bool serverOlder,
                                          const QDateTime& now);

bool hasSavedCopy(const SessionConversationTarget& target, InstantLoadStore& store);
/// The copy, or nothing (missing, unreadable — then dropped — another
/// version, or no events). Runs on the calling thread.
std::optional<ConversationSnapshot> load(const SessionConversationTarget& target, InstantLoadStore& store);
/// Builds and writes now, then queues the index update.
void save(const SessionConversationTarget& target, QList<SessionConversationEvent> events,
          std::optional<QString> cursor, std::optional<QString> olderBefore, bool serverOlder,
          const std::shared_ptr<InstantLoadStore>& store);
/// Builds, writes and updates the index in one job on the store's worker.
void saveLater(const SessionConversationTarget& target, QList<SessionConversationEvent> events,
               std::optional<QString> cursor, std::optional<QString> olderBefore, bool serverOlder,
               const std::shared_ptr<InstantLoadStore>& store);
/// As `saveLater`, finishing once the job (index update included) has run.
QCoro::Task<void> saveAsync(SessionConversationTarget target, QList<SessionConversationEvent> events,
                            std::optional<QString> cursor, std::optional<QString> olderBefore, bool serverOlder,
                            std::shared_ptr<InstantLoadStore> store);

} // namespace ConversationCache

} // namespace tolvane
