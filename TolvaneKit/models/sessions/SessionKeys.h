#pragma once
// Machine and CLI keys of session records, and the session identity key.
//
// Machine and CLI keys are carried as their raw texts here.
// INTEGRATION: `MachineKey` and `CliKey` become `MachineID` and `CLIKind`
// once those types are merged; `machineDisplayName` then reads the machine
// registry snapshot (MachineID::displayName) and `cliDisplayName` the harness
// catalogue (CLIKind::displayName). Every session record reaches machine and
// CLI names only through this header, so the switch happens in one place.

#include "TolvaneKit/core/Json.h"

#include <QtCore/QString>

namespace tolvane {

using MachineKey = QString;
using CliKey = QString;

namespace SessionKeys {

/// The home server's own machine key.
inline constexpr QLatin1String serverMachine("server");
/// The machine key of this computer's own local tmux sessions.
inline constexpr QLatin1String macMachine("mac");

/// The session identity key: machine, "|", CLI, "|", session id, unescaped.
/// Machine and CLI keys never hold "|" (refused where they are decoded), so
/// the key names one session; a session id may hold "|" and is never split.
QString identityKey(const QString& machine, const QString& cli, const QString& sessionID);

/// Whether a machine or CLI key may enter a session identity (no "|").
bool isUsableKeyPart(const QString& key);

/// Reads a required machine member: the key must be present; a value that is
/// not text (null included) gives the empty key; a key holding "|" fails.
MachineKey requiredMachine(const json::ObjectReader& reader, QStringView key);
/// Reads an optional machine member: absent gives none; present non-text
/// (null included) gives the empty key; a key holding "|" fails.
std::optional<MachineKey> optionalMachine(const json::ObjectReader& reader, QStringView key);
/// Reads a required CLI member: present text without "|".
CliKey requiredCli(const json::ObjectReader& reader, QStringView key);
/// Throws when a decoded key holds "|".
void checkKeyPart(const QString& value, const QString& path);

/// The text that names a CLI kind: "Tolvane CLI" for "tolvane", otherwise the
/// key with the first letter of each word upper-cased and the rest lower-cased.
QString cliDisplayName(const CliKey& cli);
/// The name of a machine: "Server" for "server", otherwise the raw key.
QString machineDisplayName(const MachineKey& machine);
/// "Untitled " + the CLI's display name + " session".
QString untitledTitle(const CliKey& cli);
/// Each word's first letter upper-cased, the rest lower-cased; words are
/// separated by white space only ("open-code" gives "Open-code").
QString capitalizedWords(const QString& text);

} // namespace SessionKeys
} // namespace tolvane
