#pragma once
// One plain role-and-text message of the simple chat API. "role" defaults to
// "assistant"; "content" is a text or a list of parts (text parts joined with
// line feeds) and never fails; "ts" that is not an integer gives no time.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ChatMessage {
    QString role = QStringLiteral("assistant");
    QString text;
    std::optional<qint64> ts;

    static ChatMessage fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const ChatMessage&) const = default;
};

} // namespace tolvane
