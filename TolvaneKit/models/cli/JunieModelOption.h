#pragma once
// One model the Junie CLI can run with on a machine.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane {

struct JunieModelOption {
    QString id;
    QString name;

    /// Strict: "id" and "name" required.
    static JunieModelOption fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    friend bool operator==(const JunieModelOption&, const JunieModelOption&) = default;
};

size_t qHash(const JunieModelOption& option, size_t seed = 0);

} // namespace tolvane
