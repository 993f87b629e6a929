#pragma once
// The answer of the chat activity route.

#include "TolvaneKit/models/chat/SessionChatActivity.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QByteArray>

namespace tolvane {

struct SessionChatActivityResponse {
    bool ok = false;
    QString machine;
    QString cli;
    QString id;
    SessionChatActivity activity;
    std::optional<QString> error;

    /// The reading, when the answer is `ok` and about exactly this session;
    /// otherwise throws APIError::decoding("session activity", the answer's
    /// error or "Activity response identity mismatch"); its user text is
    /// "Unexpected response shape from session activity.".
    SessionChatActivity validated(const SessionConversationTarget& target) const;

    static SessionChatActivityResponse fromJson(const QJsonValue& value, const QString& path = {});
    static SessionChatActivityResponse fromBytes(const QByteArray& bytes);
    bool operator==(const SessionChatActivityResponse&) const = default;
};

} // namespace tolvane
