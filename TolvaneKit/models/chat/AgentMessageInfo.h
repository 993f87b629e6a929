#pragma once
// An agent message recognised in a conversation event: who sent it and what
// it says.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct AgentMessageInfo {
    bool isSystem = false;
    QString sender;
    std::optional<QString> cli;
    QString body;
    std::optional<QUrl> openURL;
    bool isUpdate = false;

    /// "⚙️" for system messages, "🤖" otherwise.
    QString icon() const;
    /// "Update: <preview>" for updates, else "<sender>: <preview>".
    QString line() const;

    bool operator==(const AgentMessageInfo&) const = default;
};

} // namespace tolvane
