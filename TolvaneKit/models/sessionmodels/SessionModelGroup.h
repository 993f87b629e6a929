#pragma once
// The models of one provider in a session's catalogue; identified by
// `provider`. All three keys are required and one bad option fails the group.

#include "TolvaneKit/models/sessionmodels/SessionModelOption.h"

#include <QtCore/QList>

namespace tolvane {

struct SessionModelGroup {
    QString provider;
    QString label;
    QList<SessionModelOption> models;

    const QString& id() const { return provider; }

    static SessionModelGroup fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const SessionModelGroup&) const = default;
};

} // namespace tolvane
