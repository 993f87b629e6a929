#pragma once
// Outside apps connected to the owner's hosted MCP endpoint
// ("/api/home/mcp/connections"), with the permissions (scopes) each holds and
// the server's last check of it; the acknowledgement of a permission change
// or a removal; and the endpoint's scope vocabulary.
//
// Reading is strict: every key not marked optional must be present with the
// right type, an optional key present with the wrong type fails too, and one
// element that fails fails the whole answer. Keys are exact; a JSON null is a
// missing key. None of these is written back.

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct MCPAppConnection {
    struct Check {
        std::optional<QString> state;
        /// A whole number; 3.5 or a text fails the check.
        std::optional<qint64> tools;

        static Check fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Check&) const = default;
    };

    QString id;
    QString label;
    std::optional<QString> kind;
    std::optional<QString> redirectOrigin;
    std::optional<QString> method;
    QStringList scopes;
    std::optional<QString> createdAt;
    std::optional<QString> lastUsedAt;
    std::optional<Check> lastCheck;
    std::optional<QString> duplicateOf;

    static MCPAppConnection fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const MCPAppConnection&) const = default;

    /// Of kind exactly "app" and no "duplicateOf" (an empty one counts).
    bool shownToOwner() const;
};

struct MCPAppConnectionsResponse {
    QList<MCPAppConnection> connections;
    QString endpoint;

    static MCPAppConnectionsResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const MCPAppConnectionsResponse&) const = default;

    /// The connections the owner sees, in answer order.
    QList<MCPAppConnection> shownConnections() const;
};

struct MCPAppConnectionAck {
    std::optional<bool> ok;
    std::optional<MCPAppConnection> connection;

    static MCPAppConnectionAck fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const MCPAppConnectionAck&) const = default;
};

/// The scopes of the hosted endpoint, compared exactly.
namespace MCPAppScopes {

inline constexpr const char* read = "tolvane.sessions.read";
inline constexpr const char* write = "tolvane.sessions.write";
inline constexpr const char* mutate = "tolvane.sessions.mutate";

struct Scope {
    QString id;
    QString title;
    QString description;
    bool operator==(const Scope&) const = default;
};

/// Read, Write and Control, in this order.
const QList<Scope>& all();

} // namespace MCPAppScopes

namespace MCPAppConnectionBodies {
/// {"id", "scopes", "confirm": true}, in this order; the scopes as given.
QByteArray saveScopes(const QString& id, const QStringList& scopes);
/// {"id"}.
QByteArray remove(const QString& id);
} // namespace MCPAppConnectionBodies

} // namespace tolvane
