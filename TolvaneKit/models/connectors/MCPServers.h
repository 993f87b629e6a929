#pragma once
// The owner's external MCP servers as the home server lists them
// ("/api/home/mcp/servers"), the latest test of each, and the tools of one
// server ("/api/home/mcp/servers/<id>/tools"), which come at the top level
// of the answer or inside a nested "result".
//
// Reading is tolerant (see ConnectorTools.h), except the nested result,
// which is strict: a wrong type anywhere in it drops the whole "result" (the
// answer still reads).

#include "TolvaneKit/models/connectors/ConnectorTools.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct MCPServerLastTest {
    bool ok = false;
    int toolCount = 0;
    std::optional<QString> checkedAt;
    std::optional<QString> error;

    static MCPServerLastTest fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const MCPServerLastTest&) const = default;
};

struct MCPServerSummary {
    QString id;
    QString label;
    std::optional<QString> url;
    bool enabled = true;
    std::optional<MCPServerLastTest> lastTest;
    QList<ConnectorToolItem> tools;

    /// "id" not a text: a fresh upper-case UUID; "label", else "name", else the id.
    static MCPServerSummary fromJson(const QJsonValue& value, const QString& path);
    /// "name" is never written.
    QJsonObject toJson() const;
    bool operator==(const MCPServerSummary&) const = default;
};

struct MCPServersResponse {
    bool ok = true;
    QList<MCPServerSummary> servers;
    std::optional<QString> error;

    static MCPServersResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const MCPServersResponse&) const = default;
};

struct MCPServerToolsResponse {
    struct NestedResult {
        std::optional<bool> ok;
        std::optional<qint64> toolCount;
        /// Absent differs from an empty list.
        std::optional<QList<ConnectorToolItem>> tools;
        std::optional<QString> error;

        /// Strict: any wrong type fails.
        static NestedResult fromJson(const QJsonValue& value, const QString& path);
        QJsonObject toJson() const;
        bool operator==(const NestedResult&) const = default;
    };

    bool ok = true;
    std::optional<NestedResult> result;
    QList<ConnectorToolItem> tools;
    std::optional<QString> error;
    /// The answer carried a tool list that could not be read: a top-level
    /// "tools" list with an element that is not a tool (the tolerant read
    /// leaves it empty), or a "result" object that failed its strict read.
    /// Not written back by `toJson`.
    bool toolsUnreadable = false;

    static MCPServerToolsResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const MCPServerToolsResponse&) const = default;

    /// The top-level tools when not empty, else the nested ones, else none.
    QList<ConnectorToolItem> resolvedTools() const;
    /// The top-level error (an empty text counts), else the nested one.
    std::optional<QString> resolvedError() const;
};

} // namespace tolvane
