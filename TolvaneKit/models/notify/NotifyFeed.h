#pragma once
// The server's notification feed for one device: a page with the next
// cursor and the new items, each item an alert (title, optional subtitle,
// body, optional thread) and the session it is about. A page missing a
// required key anywhere does not decode at all: no item is taken on its
// own, so the poll asks for the same items again.

#include "TolvaneKit/models/notify/PushSession.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace tolvane {

struct NotifyFeedItem {
    qint64 seq = 0;
    /// "payload"."aps"."alert".
    QString title;
    std::optional<QString> subtitleText;
    QString body;
    /// "payload"."aps"."thread-id".
    std::optional<QString> threadIDText;
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<QString> kind;
    std::optional<QString> source;
    std::optional<QString> link;

    /// The subtitle, empty when absent.
    QString subtitle() const { return subtitleText.value_or(QString()); }
    /// The thread, "tolvane-notify" when absent.
    QString threadID() const;
    /// "machine", "cli", "id", "kind", "source", "link": the ones present and not empty.
    QVariantMap userInfo() const;
    /// The session when machine, CLI and id are all present.
    std::optional<PushSessionRef> session() const;

    static NotifyFeedItem fromJson(const QJsonValue& value, const QString& path = {});
    template <class Node> static NotifyFeedItem readNode(Node& node);
    bool operator==(const NotifyFeedItem&) const = default;
};

struct NotifyFeedPage {
    /// The cursor of the next poll.
    qint64 seq = 0;
    QList<NotifyFeedItem> items;

    static NotifyFeedPage fromJson(const QJsonValue& value, const QString& path = {});
    /// Read straight from the answer's bytes (the same rules as `fromJson`).
    static NotifyFeedPage fromBytes(const QByteArray& bytes);
    template <class Node> static NotifyFeedPage readNode(Node& node);
    bool operator==(const NotifyFeedPage&) const = default;
};

namespace NotifyFeed {
inline constexpr const char* defaultThread = "tolvane-notify";
/// The local notification's identifier: "tolvane-feed-" + seq (the same seq replaces).
QString requestIdentifier(const NotifyFeedItem& item);
} // namespace NotifyFeed

} // namespace tolvane
