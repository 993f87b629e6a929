#pragma once
// How the composer's skills picker groups and orders a CLI's skill commands:
// by the text before the first ":" of the name (one leading "/" dropped), else
// the command's source, else "Skills"; names in natural order inside a group
// (case ignored, runs of digits by value), groups likewise. Sorting is
// stable: commands, and groups whose names compare equal ("skill", "Skill"),
// keep the order in which they first appear.

#include "TolvaneKit/models/cli/CLICommand.h"

namespace tolvane::SkillsPickerGroups {

struct Group {
    QString source;
    QList<CLICommand> skills;

    const QString& id() const { return source; }
    friend bool operator==(const Group&, const Group&) = default;
};

/// The name without one leading "/".
QString displayName(const CLICommand& command);
QString source(const CLICommand& command);
/// Natural comparison: < 0, 0, > 0.
int compare(const QString& a, const QString& b);
/// Keeps commands whose display name, name or description contains the
/// trimmed query (case ignored; a blank query keeps all), then groups them.
QList<Group> groups(const QList<CLICommand>& commands, const QString& query);
/// An identifier tail: letters and digits kept, everything else "-", lower-cased.
QString identifier(const QString& text);

} // namespace tolvane::SkillsPickerGroups
