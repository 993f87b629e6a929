#pragma once
// The signed-in owner's profile as the home server keeps it.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct AccountProfile {
    QString account;
    QString displayName;
    std::optional<QString> appearance;
    std::optional<QString> avatarDataURL;
    std::optional<QString> sendWhileWorking;
    /// "collapsed", "expanded" or "hidden"; anything else reads as collapsed.
    std::optional<QString> helperMessages;
    qint64 revision = 0;

    /// `sendWhileWorking` is exactly "queue".
    bool queuesWhileWorking() const { return sendWhileWorking == QStringLiteral("queue"); }

    static AccountProfile fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    bool operator==(const AccountProfile&) const = default;
};

} // namespace tolvane
