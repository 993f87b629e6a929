#pragma once
// The last skills list and fleet skills status recorded for the Skills page,
// with the account it was recorded for, and its cache file
// "settings-skills.json": one compact JSON object {"version": 1, "skills":
// [...], "status"?: {"master"?, "machines"}, "account"?} in the skills
// records' own JSON form. Reading needs "version" (an integer, whatever its
// value) and "skills"; "status" and "account" must decode when present.
// Anything else makes the file unusable: no copy, no crash.

#include "TolvaneKit/models/skills/Skill.h"
#include "TolvaneKit/models/skills/SkillsStatusResponse.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SettingsSkillsCopy {
    QList<Skill> skills;
    std::optional<SkillsStatusResponse> status;
    std::optional<QString> account;

    /// "settings-skills.json".
    static QString fileName();
    QByteArray fileBytes() const;
    /// None for bytes that are not a usable skills file; `problem` says why.
    static std::optional<SettingsSkillsCopy> fromFileBytes(const QByteArray& bytes, QString* problem = nullptr);
    /// None for a missing file (no `problem`) and an unusable one.
    static std::optional<SettingsSkillsCopy> read(const QString& path, QString* problem = nullptr);

    friend bool operator==(const SettingsSkillsCopy&, const SettingsSkillsCopy&) = default;
};

} // namespace tolvane
