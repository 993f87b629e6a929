/*
 * Builds the text key that names a session and reads its machine and CLI parts out of JSON. The
 * JSON readers pass each part they decode through checkKeyPart, which fails on "|", so the first
 * two separators of a key are unambiguous. identityKey checks nothing itself, so callers must give
 * it parts that have already passed that test.
 */
#include "TolvaneKit/models/sessions/SessionKeys.h"

namespace tolvane::SessionKeys {

QString identityKey(const QString& machine, const QString& cli, const QString& sessionID)
{
    QString key;
    // The extra 2 is for the two separators: "server", "codex" and "a1" need 6 + 5 + 2 + 2 = 15
    // characters for "server|codex|a1".
    key.reserve(machine.size() + cli.size() + sessionID.size() + 2);
    key.append(machine).append(QLatin1Char('|')).append(cli).append(QLatin1Char('|')).append(sessionID);
    return key;
}

QString identityKey(const MachineID& machine, const CLIKind& cli, const QString& sessionID)
{
    return identityKey(machine.rawValue, cli.rawValue, sessionID);
}

bool isUsableKeyPart(const QString& key)
{
    return !key.contains(QLatin1Char('|'));
}

void checkKeyPart(const QString& value, const QString& path)
{
    if (!isUsableKeyPart(value)) json::fail(path, QStringLiteral("a machine or CLI key must not contain \"|\""));
}

MachineID requiredMachine(const json::ObjectReader& reader, QStringView key)
{
    // Presence is tested apart from the value: a null gets past this line and becomes the empty
    // id, while an absent key fails.
    if (!reader.contains(key)) json::fail(reader.pathOf(key), QStringLiteral("missing"));
    MachineID machine = MachineID::fromJson(reader.raw(key), reader.pathOf(key));
    checkKeyPart(machine.rawValue, reader.pathOf(key));
    return machine;
}

std::optional<MachineID> optionalMachine(const json::ObjectReader& reader, QStringView key)
{
    if (!reader.has(key)) return std::nullopt;
    MachineID machine = MachineID::fromJson(reader.raw(key), reader.pathOf(key));
    checkKeyPart(machine.rawValue, reader.pathOf(key));
    return machine;
}

CLIKind requiredCli(const json::ObjectReader& reader, QStringView key)
{
    CLIKind cli(reader.required<QString>(key));
    checkKeyPart(cli.rawValue, reader.pathOf(key));
    return cli;
}

std::optional<CLIKind> optionalCli(const json::ObjectReader& reader, QStringView key)
{
    std::optional<QString> cli = reader.optional<QString>(key);
    if (!cli) return std::nullopt;
    checkKeyPart(*cli, reader.pathOf(key));
    return CLIKind(std::move(*cli));
}

QString untitledTitle(const CLIKind& cli)
{
    return QStringLiteral("Untitled ") + cli.displayName() + QStringLiteral(" session");
}

QString capitalizedWords(const QString& text)
{
    return tolvane::capitalizedWords(text);
}

} // namespace tolvane::SessionKeys
