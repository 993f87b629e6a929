#pragma once
// A helper model in force: its id and where it came from ("settings" when
// the owner chose it). Both required.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

struct HelperModelChoice {
    QString id;
    QString modelSource;

    bool chosenByOwner() const { return modelSource == QLatin1String("settings"); }
    static HelperModelChoice fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const HelperModelChoice&, const HelperModelChoice&) = default;
};

} // namespace tolvane
