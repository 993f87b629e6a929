#pragma once
// One model a running session may switch to. "id" and "label" are required;
// "tier" and "subscription" may be absent, but a present value of another
// type fails the option (and with it the whole catalogue).

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct SessionModelOption {
    QString id;
    QString label;
    std::optional<QString> tier;
    /// Three states: unknown, true (through a subscription), false.
    std::optional<bool> subscription;

    static SessionModelOption fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    /// label, id, tier ("" when absent): what a model search matches.
    QStringList searchFields() const;
    bool operator==(const SessionModelOption&) const = default;
};

} // namespace tolvane
