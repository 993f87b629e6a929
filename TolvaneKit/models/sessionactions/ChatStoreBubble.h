#pragma once
// A message of the kit's read-only chat store: a plain role and text with an
// optional time.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace tolvane {

struct ChatStoreBubble {
    enum class Role { user, assistant, failure };

    QUuid id;
    Role role = Role::assistant;
    QString text;
    std::optional<QDateTime> time;

    bool operator==(const ChatStoreBubble&) const = default;
};

} // namespace tolvane
