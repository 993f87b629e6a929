/*
 * Reads and writes slash commands, sorts them by where they come from and removes duplicate names.
 * The raw source text is what a command stores; ownership is worked out from it on each call, and
 * both the badge and the choice between duplicates rest on that. Decoding is strict about the name
 * but lenient about the interactive flag.
 */
#include "TolvaneKit/models/cli/CLICommand.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QHash>

namespace tolvane {

namespace {

// An empty result means the source is absent or unknown, a difference that ownership() hides by
// answering cli. uniqueByName needs it to tell whether a duplicate brings better information.
std::optional<CLICommand::Ownership> recognisedOwnership(const std::optional<QString>& source)
{
    if (!source) return std::nullopt;
    if (*source == QLatin1String("user")) return CLICommand::Ownership::user;
    if (*source == QLatin1String("project")) return CLICommand::Ownership::project;
    if (*source == QLatin1String("skill")) return CLICommand::Ownership::skill;
    if (*source == QLatin1String("static")) return CLICommand::Ownership::curated;
    return std::nullopt;
}

} // namespace

CLICommand::Ownership CLICommand::ownership() const
{
    return recognisedOwnership(source).value_or(Ownership::cli);
}

std::optional<QString> CLICommand::badge() const
{
    switch (ownership()) {
    case Ownership::user: return QStringLiteral("yours");
    case Ownership::project: return QStringLiteral("project");
    case Ownership::skill: return QStringLiteral("skill");
    case Ownership::cli:
    case Ownership::curated: return std::nullopt;
    }
    // Reached only by a value outside the enum.
    return std::nullopt;
}

CLICommand CLICommand::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLICommand command;
    command.name = r.required<QString>(u"name");
    command.description = r.optional<QString>(u"description");
    command.source = r.optional<QString>(u"source");
    command.interactive = r.tolerant<bool>(u"interactive", false);
    return command;
}

QJsonObject CLICommand::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("name"), name);
    w.setOptional(QStringLiteral("description"), description);
    w.setOptional(QStringLiteral("source"), source);
    w.set(QStringLiteral("interactive"), QJsonValue(interactive)); // QJsonValue: a bare bool would pick the int overload
    return w.toObject();
}

QList<CLICommand> CLICommand::skills(const QList<CLICommand>& list)
{
    QList<CLICommand> out;
    for (const CLICommand& command : list)
        if (command.source == QStringLiteral("skill")) out.append(command);
    return out;
}

// For example, compact without a source, help from user, then compact from project gives compact
// from project followed by help: the third entry finds position 0 and replaces what is there.
QList<CLICommand> CLICommand::uniqueByName(const QList<CLICommand>& list)
{
    QList<CLICommand> out;
    QHash<QString, qsizetype> position;
    for (const CLICommand& command : list) {
        const auto found = position.constFind(command.name);
        if (found == position.constEnd()) {
            // The size before the append is the index the command is about to get.
            position.insert(command.name, out.size());
            out.append(command);
            continue;
        }
        CLICommand& kept = out[*found];
        // Replacing in place keeps the recorded position valid. Between two recognised sources, or
        // two unrecognised ones, the first stays.
        if (kept.ownership() == Ownership::cli && recognisedOwnership(command.source)) kept = command;
    }
    return out;
}

QString toString(CLICommand::Ownership ownership)
{
    switch (ownership) {
    case CLICommand::Ownership::user: return QStringLiteral("user");
    case CLICommand::Ownership::project: return QStringLiteral("project");
    case CLICommand::Ownership::skill: return QStringLiteral("skill");
    case CLICommand::Ownership::cli: return QStringLiteral("cli");
    // Not the wire text, which is "static"; put back into source, this word would read as cli.
    case CLICommand::Ownership::curated: return QStringLiteral("curated");
    }
    return {};
}

} // namespace tolvane
