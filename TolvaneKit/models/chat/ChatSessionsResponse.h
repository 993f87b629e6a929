#pragma once
// The answer of the simple chat API's list route "/chat/api/sessions".

#include "TolvaneKit/models/chat/ChatSession.h"

#include <QtCore/QList>

namespace tolvane {

struct ChatSessionsResponse {
    QList<ChatSession> sessions;

    static ChatSessionsResponse fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const ChatSessionsResponse&) const = default;
};

} // namespace tolvane
