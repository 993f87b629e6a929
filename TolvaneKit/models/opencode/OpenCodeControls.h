#pragma once
// The records of one OpenCode conversation's controls: its slash commands,
// its explicit model / agent / variant choices and the settings catalogue the
// server reads out, plus the answer of a rename.

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct OpenCodeCommand {
    QString name;
    QString description;
    QString template_;

    const QString& id() const { return name; }

    /// "name", "description" and "template" all required texts.
    static OpenCodeCommand fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const OpenCodeCommand&) const = default;
};

/// The answer of the command list: {"commands": [...]}, required.
struct OpenCodeCommandList {
    QList<OpenCodeCommand> commands;
    static OpenCodeCommandList fromJson(const QJsonValue& value, const QString& path);
};

struct OpenCodeSessionSettings {
    std::optional<QString> model;
    std::optional<QString> agent;
    std::optional<QString> variant;

    /// Every key optional; absent or null reads as absent.
    static OpenCodeSessionSettings fromJson(const QJsonValue& value, const QString& path);
    /// Only the present choices, in the order model, agent, variant.
    QByteArray toJsonBytes() const;
    QJsonObject toJson() const;

    bool operator==(const OpenCodeSessionSettings&) const = default;
};

struct OpenCodeSettingsCatalog {
    struct Defaults {
        std::optional<QString> model;
        bool operator==(const Defaults&) const = default;
    };

    OpenCodeSessionSettings settings;
    Defaults defaults;
    QStringList availableAgents;

    /// "settings", "defaults" and "availableAgents" all required.
    static OpenCodeSettingsCatalog fromJson(const QJsonValue& value, const QString& path);

    bool operator==(const OpenCodeSettingsCatalog&) const = default;
};

/// The answer of a title change; every key optional.
struct OpenCodeRenameAnswer {
    std::optional<bool> ok;
    std::optional<QString> title;
    std::optional<QString> error;
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;

    static OpenCodeRenameAnswer fromJson(const QJsonValue& value, const QString& path);

    /// The confirmed title when the answer is ok and echoes `machine`, the CLI
    /// "opencode" and `sessionID` exactly and carries a title; none otherwise.
    std::optional<QString> confirmedTitle(const QString& machine, const QString& sessionID) const;
};

} // namespace tolvane
