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
    static SessionActivity fromJson(const QJsonValue& value, const QString& path = {});
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static SessionActivity readNode(Node& node);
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

    /// Only `working` is busy.
    bool isBusy() const { return state == State::working; }
    /// The activity dot pulses for `working` and `waiting_on_helpers`.
    bool pulses() const { return state == State::working || state == State::waiting_on_helpers; }
    Tint tint() const;
    /// The short status text of the session rail and header.
    QString railLabel() const;
    /// "Failed", or "Failed · " and the phrase's first non-empty line, trimmed
    /// and cut to 28 user-perceived characters (27 and "…" when longer).
    static QString failedLabel(const std::optional<QString>& phrase);

    bool operator==(const SessionActivity&) const = default;
};

size_t qHash(const SessionActivity& activity, size_t seed = 0);

} // namespace tolvane
