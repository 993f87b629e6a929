/*
 * Reads the status answer into plain records and words one decision as a single line of text.
 * Parsed values and raw bytes go through the same readNode templates, so a key is matched and
 * typed in one place for both sources. The readers nest: the status reads its channels and its
 * recent decisions, and a decision reads its session. A key that matches no branch is passed over,
 * and a field whose key never comes stays absent. outcome then needs only the decision's stored
 * fields and the catalog's reason texts.
 */
#include "TolvaneKit/models/notify/NotifyStatus.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/notify/NotifyCatalog.h"

namespace tolvane {

namespace {

using NotifyStatusKey = QLatin1StringView;

} // namespace

NotifyChannelState NotifyChannelState::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyChannelState>(value, json::Path(path));
}

template <class Node> NotifyChannelState NotifyChannelState::readNode(Node& node)
{
    NotifyChannelState c;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifyStatusKey("enabled")) c.enabled = json::optional<bool>(v);
        else if (key == NotifyStatusKey("ready")) c.ready = json::optional<bool>(v);
        else if (key == NotifyStatusKey("devices")) c.devices = json::optional<qint64>(v);
        else if (key == NotifyStatusKey("nativeDevices")) c.nativeDevices = json::optional<qint64>(v);
    });
    return c;
}

NotifyStatusChannels NotifyStatusChannels::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyStatusChannels>(value, json::Path(path));
}

template <class Node> NotifyStatusChannels NotifyStatusChannels::readNode(Node& node)
{
    NotifyStatusChannels c;
    node.members([&](const json::Key& key, Node& v) {
        // Neither channel has a fallback here, so a wrong type inside one of them also costs the
        // other one and the rest of the answer.
        if (key == NotifyStatusKey("telegram")) c.telegram = json::optional<NotifyChannelState>(v);
        else if (key == NotifyStatusKey("push")) c.push = json::optional<NotifyChannelState>(v);
    });
    return c;
}

NotifySession NotifySession::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifySession>(value, json::Path(path));
}

template <class Node> NotifySession NotifySession::readNode(Node& node)
{
    NotifySession s;
    node.members([&](const json::Key& key, Node& v) {
        // Any of the three may stay absent, while NotifyUnmuteRequest holds them as plain strings,
        // so code going from one to the other has to decide what an absent part means.
        if (key == NotifyStatusKey("machine")) s.machine = json::optional<QString>(v);
        else if (key == NotifyStatusKey("cli")) s.cli = json::optional<QString>(v);
        else if (key == NotifyStatusKey("id")) s.id = json::optional<QString>(v);
    });
    return s;
}

NotifyDecision NotifyDecision::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyDecision>(value, json::Path(path));
}

template <class Node> NotifyDecision NotifyDecision::readNode(Node& node)
{
    using OptionalText = std::optional<QString>;
    NotifyDecision d;
    // The fallback covers the value as a whole, not its parts. A session of
    // {"machine":"a","cli":5} fails in its own strict reader and is dropped entirely, "machine"
    // included; one element of "delivered" that is not a string drops the whole list in the same
    // way.
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifyStatusKey("at")) d.at = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == NotifyStatusKey("session")) d.session = json::tolerant<std::optional<NotifySession>>(v, std::nullopt);
        else if (key == NotifyStatusKey("title")) d.title = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == NotifyStatusKey("kind")) d.kind = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == NotifyStatusKey("send")) d.send = json::tolerant<std::optional<bool>>(v, std::nullopt);
        else if (key == NotifyStatusKey("reason")) d.reason = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == NotifyStatusKey("delivered"))
            d.delivered = json::tolerant<std::optional<QStringList>>(v, std::nullopt);
        else if (key == NotifyStatusKey("failures") && v.kind() == json::NodeKind::object) {
            // Only the channels that failed matter; their texts are passed over.
            QMap<QString, QString> keys;
            // The handler leaves each value unread, so its type cannot matter: {"push":"timeout"}
            // and {"push":7} both become {"push":""}. A channel named twice ends as one key.
            v.members([&](const json::Key& channel, Node&) { keys.insert(channel.toString(), QString()); });
            // An empty object still makes failures present, which is why outcome tests for
            // emptiness as well as presence. Anything but an object leaves it absent.
            d.failures = std::move(keys);
        }
    });
    return d;
}

// Chooses the line in a fixed order: total failure, then sent with its channels, then held with
// its reason.
QString NotifyDecision::outcome() const
{
    // An absent list and an empty one are treated alike from here on: nothing is known to have
    // been delivered.
    const QStringList channels = delivered.value_or(QStringList());
    const QString code = reason.value_or(QString());
    const auto& texts = NotifyCatalog::reasons();
    // An absent "send" counts as false, so such a decision is worded as held.
    if (send.value_or(false)) {
        // Failure is reported only when no channel got through. With delivered ["push"] and a
        // failure for "telegram", the text names push as sent and does not mention the other
        // channel.
        if (failures && !failures->isEmpty() && channels.isEmpty()) return QStringLiteral("Send failed — will retry");
        const QString base = texts.value(code, QStringLiteral("Sent"));
        if (channels.isEmpty()) return base;
        QStringList names;
        // Every name except exactly "push" is shown as Telegram, so a further channel needs its
        // own case here.
        for (const QString& channel : channels)
            names.append(channel == QLatin1String("push") ? QStringLiteral("push") : QStringLiteral("Telegram"));
        // Names keep the order of the delivered list: base "Sent" with ["telegram","push"] gives
        // "Sent (Telegram, push)".
        return base + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // A held decision shows the catalog text alone, so that text has to be a complete line by
    // itself.
    const auto it = texts.constFind(code);
    if (it != texts.constEnd()) return it.value();
    // A code the catalog does not list is shown as it came, so "abc" reads "Held — abc".
    return QStringLiteral("Held — ") + code;
}

NotifyStatus NotifyStatus::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyStatus>(value, json::Path(path));
}

NotifyStatus NotifyStatus::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<NotifyStatus>(bytes);
}

template <class Node> NotifyStatus NotifyStatus::readNode(Node& node)
{
    NotifyStatus s;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifyStatusKey("ok")) s.ok = json::optional<bool>(v);
        else if (key == NotifyStatusKey("error")) s.error = json::optional<QString>(v);
        else if (key == NotifyStatusKey("channels")) s.channels = json::optional<NotifyStatusChannels>(v);
        else if (key == NotifyStatusKey("recent")) s.recent = json::optional<QList<NotifyDecision>>(v);
    });
    return s;
}

// The template bodies exist only in this source file, so other files can link only to the
// instantiations listed here. A new record or node type needs its lines added.
template NotifyChannelState NotifyChannelState::readNode<json::ValueNode>(json::ValueNode&);
template NotifyChannelState NotifyChannelState::readNode<json::BytesNode>(json::BytesNode&);
template NotifyStatusChannels NotifyStatusChannels::readNode<json::ValueNode>(json::ValueNode&);
template NotifyStatusChannels NotifyStatusChannels::readNode<json::BytesNode>(json::BytesNode&);
template NotifySession NotifySession::readNode<json::ValueNode>(json::ValueNode&);
template NotifySession NotifySession::readNode<json::BytesNode>(json::BytesNode&);
template NotifyDecision NotifyDecision::readNode<json::ValueNode>(json::ValueNode&);
template NotifyDecision NotifyDecision::readNode<json::BytesNode>(json::BytesNode&);
template NotifyStatus NotifyStatus::readNode<json::ValueNode>(json::ValueNode&);
template NotifyStatus NotifyStatus::readNode<json::BytesNode>(json::BytesNode&);

} // namespace tolvane
