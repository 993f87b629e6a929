#pragma once
// Machine and CLI keys of session records, and the session identity key.
//
// Session records carry their machine as a `MachineID` and their CLI as a
// `CLIKind`; both keep the raw text the server sent (an unknown CLI kind is
// kept as it is). Machine and CLI keys that hold "|" are refused where they
// are decoded, so an identity key names exactly one session.

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonNodes.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::SessionKeys {

/// The home server's own machine key.
inline constexpr QLatin1String serverMachine("server");

/// The session identity key: machine, "|", CLI, "|", session id, unescaped.
/// A session id may hold "|" and is never split.
QString identityKey(const QString& machine, const QString& cli, const QString& sessionID);
QString identityKey(const MachineID& machine, const CLIKind& cli, const QString& sessionID);

/// Whether a machine or CLI key may enter a session identity (no "|").
bool isUsableKeyPart(const QString& key);
/// Throws when a decoded key holds "|".
void checkKeyPart(const QString& value, const QString& path);

/// Reads a required machine member: the key must be present; a value that is
/// not text (null included) gives the empty id; a key holding "|" fails.
MachineID requiredMachine(const json::ObjectReader& reader, QStringView key);
/// Reads an optional machine member: absent or null gives none; any other
/// non-text value gives the empty id; a key holding "|" fails.
std::optional<MachineID> optionalMachine(const json::ObjectReader& reader, QStringView key);
/// Reads a required CLI member: present text without "|", any kind.
CLIKind requiredCli(const json::ObjectReader& reader, QStringView key);
/// Reads an optional CLI member: absent or null gives none; otherwise text
/// without "|".
std::optional<CLIKind> optionalCli(const json::ObjectReader& reader, QStringView key);

/// Node forms for member tables (see core/JsonNodes.h); the key path becomes
/// text only for an error.
template <class Node> void checkKeyPart(const QString& value, Node& node)
{
    if (!isUsableKeyPart(value)) checkKeyPart(value, node.path().toString());
}
/// `requiredCli` of a member's node.
template <class Node> CLIKind requiredCli(Node& node)
{
    CLIKind cli(json::required<QString>(node));
    checkKeyPart(cli.rawValue, node);
    return cli;
}

/// "Untitled " + the CLI's display name + " session".
QString untitledTitle(const CLIKind& cli);
/// Each space-separated word's first letter upper-cased, the rest lower-cased.
QString capitalizedWords(const QString& text);

} // namespace tolvane::SessionKeys
