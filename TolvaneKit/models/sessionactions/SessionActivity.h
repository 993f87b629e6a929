#pragma once
// What a session is doing now, with the short phrase behind it; carried by
// every session row ("activity").

#include "TolvaneKit/models/chat/SessionChatActivity.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionActivity {
    enum class State { working, idle, waiting, waiting_on_helpers, locked, disconnected, failed, unknown };
    /// Colour roles of the activity badge; the views choose the colours.
    enum class Tint { blue, green, amber, yellow, red, grey };

    State state = State::unknown;
    std::optional<QString> phrase;
    std::optional<QString> at;
    std::optional<qint64> helperCount;

    /// The activity of a live row that reports none: `unknown`, nothing else.
    static SessionActivity unknownActivity() { return SessionActivity{}; }

    /// "state" must be text (an unknown text reads as `unknown`); "phrase" and
    /// "at" optional text, "helperCount" an optional whole number.
    static SessionActivity fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    static QString toString(State state);
    /// The state of a raw text, `unknown` for any other text.
    static State stateFromString(const QString& raw);
    static State fromString(const QString& raw) { return stateFromString(raw); }

    /// From a chat reading: `error` becomes `unknown`; the helper count is the
    /// reading's, else the count read from its label.
    static SessionActivity fromChat(const SessionChatActivity& chat);
    /// The integer inside the last "(...)" of a text; 0 when unreadable.
    static qint64 helperCountFrom(const std::optional<QString>& text);

    bool operator==(const SessionActivity&) const = default;
};

size_t qHash(const SessionActivity& activity, size_t seed = 0);

} // namespace tolvane
