#pragma once
// Shared pieces of the conversation store tests: an in-memory outbox and
// event builders.

#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>

namespace tolvane::test {

class MemoryOutbox final : public SessionConversationOutbox {
public:
    QList<SessionDraftSubmission> entries;
    QStringList finished;
    QList<QPair<QString, QString>> marked;
    int reconciles = 0;

    QList<SessionDraftSubmission> outbox() const override { return entries; }
    void finishOutbox(const QString& requestID) override
    {
        finished.append(requestID);
        entries.removeIf([&](const SessionDraftSubmission& e) { return e.requestID == requestID; });
    }
    void markOutbox(const QString& requestID, const QString& failure, bool) override
    {
        marked.append(qMakePair(requestID, failure));
        for (SessionDraftSubmission& e : entries) {
            if (e.requestID == requestID) {
                e.state = QStringLiteral("failed");
                e.failure = failure;
            }
        }
    }
    void reconcile(const QList<SessionConversationReceipt>&) override { ++reconciles; }

    void add(const QString& requestID, const QString& text)
    {
        SessionDraftSubmission s;
        s.requestID = requestID;
        s.text = text;
        s.sentText = text;
        s.state = QStringLiteral("sending");
        entries.append(s);
    }
};

inline QString conversationTime(int second)
{
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + second, Qt::UTC).toString(Qt::ISODate);
}

inline SessionConversationEvent conversationEvent(const QString& id, int second,
                                                  const QString& type = QStringLiteral("assistant.output"),
                                                  const QString& content = QStringLiteral("text"))
{
    SessionConversationEvent e;
    e.eventID = id;
    e.at = conversationTime(second);
    e.type = type;
    e.source = QStringLiteral("native");
    e.content = content;
    return e;
}

inline QJsonObject conversationEventJson(const QString& id, int second,
                                         const QString& type = QStringLiteral("assistant.output"),
                                         const QString& content = QStringLiteral("text"))
{
    return conversationEvent(id, second, type, content).toJson();
}

} // namespace tolvane::test
