#pragma once
// A short notice about a helper, the system or a published page, carried
// inside a conversation event. "status" falls back to "kind", then to "".

#include "TolvaneKit/models/chat/SessionHelperReport.h"

namespace tolvane {

struct SessionHelperNotice {
    QString status;
    std::optional<QString> kind;
    std::optional<SessionHelperReport::Helper> helper;
    std::optional<bool> system;
    std::optional<QString> pageUrl;

    static SessionHelperNotice fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const SessionHelperNotice&) const = default;
};

} // namespace tolvane
