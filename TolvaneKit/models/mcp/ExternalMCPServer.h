#pragma once
// The owner's external MCP servers as the settings pane edits them
// ("/api/home/mcp/servers"). A server decodes strictly on "id", "label" and
// "enabled"; one malformed server fails the whole list. The credential is
// write-only: it only ever travels in `ExternalMCPBody`, never in a record
// read back.

#include "TolvaneKit/models/connectors/MCPServers.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct ExternalMCPServer {
    QString id;
    QString label;
    std::optional<QString> url;
    /// "none", "bearer" or "api-key"; absent reads as "none".
    std::optional<QString> authType;
    /// The header of "api-key"; absent reads as "X-Api-Key".
    std::optional<QString> header;
    bool enabled = false;
    std::optional<bool> credentialConfigured;
    std::optional<MCPServerLastTest> lastTest;

    QString authTypeOrNone() const { return authType.value_or(QStringLiteral("none")); }
    QString headerOrDefault() const { return header.value_or(QStringLiteral("X-Api-Key")); }

    static ExternalMCPServer fromJson(const QJsonValue& value, const QString& path = {});
};

/// {"servers": [...]}, "servers" required.
struct ExternalMCPList {
    QList<ExternalMCPServer> servers;
    static ExternalMCPList fromJson(const QJsonValue& value, const QString& path = {});
};

/// The body of an add or update: all six keys always, texts may be empty
/// (an empty "secret" keeps the stored credential).
struct ExternalMCPBody {
    QString label;
    QString url;
    QString authType;
    QString header;
    QString secret;
    bool enabled = true;
    QByteArray toJsonBytes() const;
};

/// {"ok"?}: the answer of add, update and remove (any object is success).
struct ExternalMCPReply {
    std::optional<bool> ok;
    static ExternalMCPReply fromJson(const QJsonValue& value, const QString& path = {});
};

/// {"test": {"toolCount"?}?}; the count is 0 when either key is missing.
struct ExternalMCPTestReply {
    qint64 toolCount = 0;
    static ExternalMCPTestReply fromJson(const QJsonValue& value, const QString& path = {});
};

/// {"result": {"tools": [...]?}?}: the names of the tools, in order.
struct ExternalMCPTools {
    QStringList names;
    static ExternalMCPTools fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace tolvane
