#pragma once
// The text arguments of one supervisor tool call, as a flat map, with the
// two texts that show them to the owner: a one-line summary and the full
// list. Read leniently (any JSON value becomes text), written as a flat
// object of strings.

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SupervisorActionArgs {
    /// Keys in ascending order.
    QMap<QString, QString> values;

    SupervisorActionArgs() = default;
    explicit SupervisorActionArgs(QMap<QString, QString> map) : values(std::move(map)) {}
    /// Starts from `additional`; each given text is stored under its key
    /// ("text", "clientEventId", "targetCli", "cwd", "title"), replacing it.
    static SupervisorActionArgs make(std::optional<QString> text, std::optional<QString> clientEventID = std::nullopt,
                                     std::optional<QString> targetCLI = std::nullopt, std::optional<QString> cwd = std::nullopt,
                                     std::optional<QString> title = std::nullopt, QMap<QString, QString> additional = {});

    /// The arguments of an approval request for `tool` (compared exactly):
    /// "send" {"text": detail (when given), "clientEventId"}; "handoff"
    /// {"targetCli": detail}; "create" {"cwd": detail}; otherwise none.
    static SupervisorActionArgs canonical(const QString& tool, const std::optional<QString>& detail, const QString& clientEventID);

    std::optional<QString> text() const { return get(QStringLiteral("text")); }
    std::optional<QString> clientEventID() const { return get(QStringLiteral("clientEventId")); }
    std::optional<QString> targetCLI() const { return get(QStringLiteral("targetCli")); }
    std::optional<QString> cwd() const { return get(QStringLiteral("cwd")); }
    std::optional<QString> title() const { return get(QStringLiteral("title")); }

    /// With "text": "send N characters — " and the text (its first 177
    /// characters and "…" past 180; N counts whole characters). Otherwise
    /// "key=value" pairs in key order joined by " · ".
    QString approvalSummary() const;
    /// "key=value" pairs in key order, one per line.
    QString approvalDetails() const;

    /// An object whose values are all strings is the map; any other object
    /// is read value by value with `looseText`. Throws for a non-object.
    static SupervisorActionArgs fromJson(const QJsonValue& value, const QString& path = {});
    /// The flat map.
    QJsonObject toJson() const;
    json::ObjectWriter writer() const;

    /// One JSON value as text: null "", strings as they are, true/false,
    /// whole numbers in decimal, other numbers in their shortest form, arrays
    /// as their elements' texts joined by a space, objects as their sorted
    /// keys joined by ", ".
    static QString looseText(const QJsonValue& value);

    friend bool operator==(const SupervisorActionArgs&, const SupervisorActionArgs&) = default;

private:
    std::optional<QString> get(const QString& key) const;
};

} // namespace tolvane
