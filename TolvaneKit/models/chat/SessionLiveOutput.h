#pragma once
// What the session's terminal screen shows at the time of a read.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionLiveOutput {
    bool available = false;
    QString source;
    std::optional<QString> text;
    std::optional<bool> complete;
    std::optional<QString> label;
    std::optional<bool> truncated;
    std::optional<bool> historyAvailable;

    /// The preview shows only when available and the text is not empty.
    bool showsPreview() const { return available && text && !text->isEmpty(); }

    static SessionLiveOutput fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const SessionLiveOutput&) const = default;
};

} // namespace tolvane
