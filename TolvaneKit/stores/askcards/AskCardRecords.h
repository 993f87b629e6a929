#pragma once
// The records finished ask cards leave in their chats: one muted line per
// card, kept per chat key (the conversation's workspace key) in the order
// added, the first record of a card winning. Memory only, never cleared; one
// object of the application context. Main thread only.

#include "TolvaneKit/models/chat/AskCardRecord.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

namespace tolvane {

class AskCardRecords final : public QObject {
    Q_OBJECT
public:
    explicit AskCardRecords(QObject* parent = nullptr) : QObject(parent) {}

    /// Appends the records whose card the chat does not hold yet. An empty
    /// list changes nothing and tells no one.
    void add(const QList<AskCardRecord>& records, const QString& chat);
    QList<AskCardRecord> records(const QString& chat) const { return m_byChat.value(chat); }

Q_SIGNALS:
    void recordsChanged(const QString& chat);

private:
    QHash<QString, QList<AskCardRecord>> m_byChat;
};

} // namespace tolvane
