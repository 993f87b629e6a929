#pragma once
// A model named by a session's catalogue or by a switch job: its id and label,
// both required.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

struct SessionModelRef {
    QString id;
    QString label;

    static SessionModelRef fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const SessionModelRef&) const = default;
};

} // namespace tolvane
