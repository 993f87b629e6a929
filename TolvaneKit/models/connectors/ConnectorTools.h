#pragma once
// The vocabulary of connectors: the tools a connector offers, the rows of
// the connectors list, and the home server's catalogue of the tools of the
// owner's Google connection with one status per Google service
// ("/api/home/connections/tools").
//
// Reading is tolerant: a key that is absent, null or of the wrong type reads
// as its default, so a record fails only when it is not a JSON object. A list
// is read whole: one element that fails makes the list empty (no element is
// skipped). Keys are matched exactly.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

/// One tool of a connector (a Google service or an external MCP server).
struct ConnectorToolItem {
    QString id;
    QString name;
    std::optional<QString> title;
    QString description;
    bool readOnly = false;
    QStringList accounts;

    /// `id` none gives `name`; `readOnly` none gives `readOnlyGuess(name)`.
    static ConnectorToolItem make(std::optional<QString> id, QString name, std::optional<QString> title,
                                  QString description, std::optional<bool> readOnly, QStringList accounts = {});
    /// "name" else a text "id" else "tool"; "id" else the name; "readOnly"
    /// only as a Bool, else the guess.
    static ConnectorToolItem fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const ConnectorToolItem&) const = default;

    /// The name, lower-cased, contains "search", "read", "list", "get" or
    /// "download" (a plain substring test).
    static bool readOnlyGuess(const QString& name);
};

/// The server's status of one Google service.
struct ConnectorServiceStatus {
    enum class State { connected, notConnected, needsAccess, blocked, unavailable };

    QString serviceId;
    bool connected = false;
    std::optional<QString> account;
    QStringList tools;
    State state = State::notConnected;
    QString reason;

    /// "serviceId" lower-cased; an empty "account" is none; "status" matched
    /// exactly against the five texts, else `connected` or `notConnected`
    /// as "connected" says.
    static ConnectorServiceStatus fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const ConnectorServiceStatus&) const = default;

    static QString stateName(State state);
    static std::optional<State> stateFromString(QStringView text);
};

/// One entry of the Google tool catalogue.
struct ConnectedCatalogTool {
    QString name;
    QString description;
    std::optional<QString> app;
    std::optional<QString> account;

    static ConnectedCatalogTool fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const ConnectedCatalogTool&) const = default;

    /// The service key: "app" trimmed and lower-cased when not empty, else
    /// from the name's prefix ("drive_", "tolvane_google_drive_", ...), else none.
    std::optional<QString> resolvedServiceId() const;
};

/// The answer of "/api/home/connections/tools".
struct ConnectedToolsResponse {
    bool ok = true;
    QList<ConnectedCatalogTool> tools;
    QList<ConnectorServiceStatus> services;
    std::optional<QString> error;

    static ConnectedToolsResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const ConnectedToolsResponse&) const = default;
};

/// One row of the connectors list (a display value, never read or written).
struct ConnectorItem {
    enum class Kind { google, mcp };

    QString id;
    Kind kind = Kind::google;
    std::optional<QString> serviceKey;
    QString title;
    QString subtitle;
    QString symbolName;
    bool connected = false;
    bool canConnectDirectly = false;
    std::optional<QString> accountEmail;
    int toolCount = 0;
    QList<ConnectorToolItem> tools;
    std::optional<QString> serverID;
    std::optional<QString> statusError;
    std::optional<ConnectorServiceStatus::State> statusKind;

    bool operator==(const ConnectorItem&) const = default;

    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromString(QStringView text);
    /// "1 tool", else the number and " tools" ("0 tools" included).
    static QString countText(int count);
};

} // namespace tolvane
