/*
 * Holds a report as plain values, with optionals marking what the JSON did not carry.
 */
#pragma once
// A helper agent's status report carried inside a conversation event.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionHelperReport {
    // Nested here but also used by SessionHelperNotice, so a change to its fields affects both
    // JSON forms.
    struct Helper {
        std::optional<QString> title;

        static Helper fromJson(const QJsonValue& value, const QString& path = {});
        QJsonObject toJson() const;
        bool operator==(const Helper&) const = default;
    };

    QString status;
    QString summary;
    std::optional<QString> details;
    std::optional<Helper> helper;

    static SessionHelperReport fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    // Compares presence too: absent details differ from empty details.
    bool operator==(const SessionHelperReport&) const = default;
};

} // namespace tolvane
