#pragma once
// The answer of the simple chat API's detail route "/chat/api/sessions/<id>".

#include "TolvaneKit/models/chat/ChatMessage.h"

#include <QtCore/QList>

namespace tolvane {

struct ChatSessionDetail {
    QString id;
    QString cli;
    QString title;
    std::optional<QString> model;
    QList<ChatMessage> messages;

    static ChatSessionDetail fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const ChatSessionDetail&) const = default;
};

} // namespace tolvane
