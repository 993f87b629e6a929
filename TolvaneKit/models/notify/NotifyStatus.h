#pragma once
// The notification status answer: readiness of the two channels and the
// server's recent decisions (newest first, kept in the server's order and
// count). Status, channels and sessions are read strictly per key; each
// decision is read leniently per field (a field of the wrong type is left
// absent), but an element of "recent" that is not an object fails the whole
// answer. `outcome` is the one line that says what happened to a decision.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct NotifyChannelState {
    std::optional<bool> enabled;
    std::optional<bool> ready;
    std::optional<qint64> devices;
    std::optional<qint64> nativeDevices;

    static NotifyChannelState fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifyChannelState readNode(Node& node);
    bool operator==(const NotifyChannelState&) const = default;
};

struct NotifyStatusChannels {
    std::optional<NotifyChannelState> telegram;
    std::optional<NotifyChannelState> push;

    static NotifyStatusChannels fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifyStatusChannels readNode(Node& node);
    bool operator==(const NotifyStatusChannels&) const = default;
};

struct NotifySession {
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;

    static NotifySession fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifySession readNode(Node& node);
    bool operator==(const NotifySession&) const = default;
};

struct NotifyDecision {
    std::optional<QString> at;
    std::optional<NotifySession> session;
    std::optional<QString> title;
    std::optional<QString> kind;
    std::optional<bool> send;
    std::optional<QString> reason;
    std::optional<QStringList> delivered;
    /// Only the keys are kept; every value is "".
    std::optional<QMap<QString, QString>> failures;

    /// Lenient per field; throws only when `value` is not an object.
    static NotifyDecision fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifyDecision readNode(Node& node);
    /// "Sent (Telegram, push)", "Send failed — will retry", "Held — quiet hours", ...
    QString outcome() const;
    bool operator==(const NotifyDecision&) const = default;
};

struct NotifyStatus {
    std::optional<bool> ok;
    std::optional<QString> error;
    std::optional<NotifyStatusChannels> channels;
    std::optional<QList<NotifyDecision>> recent;

    static NotifyStatus fromJson(const QJsonValue& value, const QString& path);
    /// Read straight from the answer's bytes (the same rules as `fromJson`).
    static NotifyStatus fromBytes(const QByteArray& bytes);
    template <class Node> static NotifyStatus readNode(Node& node);
    bool operator==(const NotifyStatus&) const = default;
};

} // namespace tolvane
