#pragma once
// One harness (agent CLI) of the catalogue: names, colour, icon, sign-in flow,
// installability, slash commands, startup-argument hint, MCP set-up and delete
// support. The JSON form is shared by the server's catalogue, the cache file
// and the built-in copy. The two nested records live here with the profile.

#include <QtCore/QJsonValue>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

/// How a CLI is joined to the service's MCP server (JSON key "mcp").
struct HarnessMCPSetup {
    std::optional<bool> automated;
    std::optional<QStringList> commands; // may hold "{mcpUrl}"
    std::optional<QString> note;
    std::optional<QString> config;       // MCP settings file, "~" not expanded

    /// The owner's set-up steps: the commands with "{mcpUrl}" filled in; else
    /// "<label> MCP settings file: <config>"; else "<label> MCP settings → add <url>".
    static QStringList steps(const std::optional<HarnessMCPSetup>& setup, const QString& label, const QString& mcpURL);

    /// Every key optional; a present value of another type fails.
    static HarnessMCPSetup fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const HarnessMCPSetup&) const = default;
};

/// The machine kinds on which a saved session can be deleted (JSON key "delete").
struct HarnessDeleteSupport {
    QStringList machines;

    static HarnessDeleteSupport fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const HarnessDeleteSupport&) const = default;
};

struct HarnessProfile {
    QString id;
    QString label;
    std::optional<QString> shortLabel;
    std::optional<QString> color;
    std::optional<QString> icon;
    std::optional<QString> iconUrl;
    std::optional<QString> settingsKey;
    std::optional<bool> hidden;
    std::optional<QString> source;
    std::optional<QStringList> commands;
    std::optional<QString> flow;
    std::optional<QMap<QString, bool>> installable;
    std::optional<QStringList> oauthHosts;
    std::optional<QString> argsHint;
    std::optional<QStringList> commandNames;
    std::optional<HarnessMCPSetup> mcp;
    std::optional<HarnessDeleteSupport> deleteSupport; // JSON key "delete"

    bool isHidden() const { return hidden.value_or(false); }
    bool isCustom() const { return source && *source == QLatin1String("custom"); }
    /// "iconUrl" resolved against the built-in default server origin; only an
    /// https result is returned.
    std::optional<QUrl> iconURL() const;

    /// The fixed profile used for "openrouter" when a catalogue lacks it.
    static HarnessProfile openRouter();

    /// "id" and "label" required; "commands" and "delete" that do not decode
    /// count as absent; any other present value of the wrong type fails.
    static HarnessProfile fromJson(const QJsonValue& value, const QString& path);
    /// Writes "id" and "label" and every present field; absent ones are left out.
    QJsonObject toJson() const;
    bool operator==(const HarnessProfile&) const = default;
};

} // namespace tolvane
