#pragma once
// The answer of "/api/home/skills/status": the master skill set and each
// machine's state ("master", "machines"). Held whole for now: the skills
// screens read its members.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

struct SkillsStatusResponse {
    /// The answer's object as it came.
    QJsonObject raw;

    /// Any JSON object.
    static SkillsStatusResponse fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const SkillsStatusResponse&, const SkillsStatusResponse&) = default;
};

} // namespace tolvane
