#pragma once
// One slash command a CLI offers ("/compact"), with where it comes from.

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct CLICommand {
    /// Who a command belongs to, derived from `source`.
    enum class Ownership { user, project, skill, cli, curated };

    QString name;
    std::optional<QString> description;
    /// "user", "project", "skill", "static" or anything else the server sends.
    std::optional<QString> source;
    bool interactive = false;

    QString id() const { return name; }

    /// "user" -> user, "project" -> project, "skill" -> skill, "static" ->
    /// curated; absent or any other text -> cli. Exact, case-sensitive.
    Ownership ownership() const;
    /// "yours", "project", "skill", or none.
    std::optional<QString> badge() const;

    /// "name" required (its failure fails the whole answer); "interactive"
    /// that is missing, null or not a boolean reads false.
    static CLICommand fromJson(const QJsonValue& value, const QString& path);
    /// Absent optionals are left out.
    QJsonObject toJson() const;

    /// Commands whose source is exactly "skill", in list order.
    static QList<CLICommand> skills(const QList<CLICommand>& list);
    /// One command per name, at the position of the name's first appearance.
    /// A kept command of ownership `cli` gives way to a later duplicate with a
    /// recognised source; a kept command with a recognised source never does.
    static QList<CLICommand> uniqueByName(const QList<CLICommand>& list);

    friend bool operator==(const CLICommand&, const CLICommand&) = default;
};

/// "user", "project", "skill", "cli", "curated".
QString toString(CLICommand::Ownership ownership);

} // namespace tolvane
