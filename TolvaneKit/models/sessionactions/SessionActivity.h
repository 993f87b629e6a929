#pragma once
// What a session is doing now, as its badge shows it: the value the session
// list carries and the conversation store makes from a chat activity reading.

#include "TolvaneKit/models/chat/SessionChatActivity.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionActivity {
    enum class State { working, idle, waiting, waiting_on_helpers, locked, disconnected, failed, unknown };
    static QString toString(State state);
    /// One of the eight raw strings, else `unknown`.
    static State fromString(const QString& raw);

    State state = State::unknown;
    std::optional<QString> phrase;
    std::optional<QString> at;
    std::optional<qint64> helperCount;

    /// From a chat reading: `error` becomes `unknown`; the helper count is the
    /// reading's, else the count read from its label.
    static SessionActivity fromChat(const SessionChatActivity& chat);
    /// The integer inside the last "(...)" of a text; 0 when unreadable.
    static qint64 helperCountFrom(const std::optional<QString>& text);

    static SessionActivity fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    bool operator==(const SessionActivity&) const = default;
};

} // namespace tolvane
