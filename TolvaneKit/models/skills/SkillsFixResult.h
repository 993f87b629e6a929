#pragma once
// The answer of "/api/home/skills/fix": every file the repair looked at and
// the machine's status after it. Strict like the status records.

#include "TolvaneKit/models/skills/SkillsStatusResponse.h"

namespace tolvane {

struct SkillsFixResult {
    struct Item {
        QString path;
        std::optional<bool> changed;
        std::optional<QString> backup;

        static Item fromJson(const QJsonValue& value, const QString& path = {});
        friend bool operator==(const Item&, const Item&) = default;
    };

    std::optional<QList<Item>> results;
    std::optional<SkillsMachineStatus> after;

    /// Items whose `changed` is true.
    int written() const;
    /// Written items that kept an old copy.
    int backedUp() const;

    /// "Skills on L: nothing needed changing." or "Synced on L: N file(s)
    /// written" and "." or the backup sentence.
    static QString outcome(const QString& label, int written, int backedUp);

    static SkillsFixResult fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const SkillsFixResult&, const SkillsFixResult&) = default;
};

} // namespace tolvane
