#pragma once
// The answer of "/api/home/skills/fix": what the repair did and the state
// after it ("results", "after"). Held whole for now: the skills screens read
// its members.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

struct SkillsFixResult {
    /// The answer's object as it came.
    QJsonObject raw;

    /// Any JSON object.
    static SkillsFixResult fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const SkillsFixResult&, const SkillsFixResult&) = default;
};

} // namespace tolvane
