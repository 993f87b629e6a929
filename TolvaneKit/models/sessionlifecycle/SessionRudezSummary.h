#pragma once
// The rudez agent linked to a session, carried whole by session rows.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionRudezSummary {
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> model;
    std::optional<QString> cliLabel;
    std::optional<QString> modelLabel;

    /// Each key optional text; a present value that is not text fails.
    static SessionRudezSummary fromJson(const QJsonValue& value, const QString& path);
    /// Writes only the present fields.
    QJsonObject toJson() const;

    /// A title that is not empty, or any id (an empty id included).
    bool hasLink() const;
    /// The CLI label (or the CLI's display name) and the model label (or the
    /// model id), the non-empty ones joined by " · "; none when both are empty.
    std::optional<QString> caption() const;
    /// All seven fields absent: known to have no RUDEZ.
    bool isEmpty() const { return *this == SessionRudezSummary{}; }

    bool operator==(const SessionRudezSummary&) const = default;
};

size_t qHash(const SessionRudezSummary& summary, size_t seed = 0);

} // namespace tolvane
