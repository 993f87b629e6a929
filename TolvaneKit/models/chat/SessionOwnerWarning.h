#pragma once
// A warning that the server wants the owner to see.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionOwnerWarning {
    QString code;
    QString message;
    std::optional<bool> retryable;

    static SessionOwnerWarning fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const SessionOwnerWarning&) const = default;
};

} // namespace tolvane
