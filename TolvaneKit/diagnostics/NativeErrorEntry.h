#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

/// One error report: what failed, the build that saw it, and free text.
struct NativeErrorEntry {
    QString kind;
    QString build;
    QString detail;

    /// Strict: all three members must be text.
    static NativeErrorEntry fromJson(const QJsonValue& value, const QString& path = {});
    /// {"kind":…,"build":…,"detail":…} in that order.
    QByteArray toJsonBytes() const;

    friend bool operator==(const NativeErrorEntry&, const NativeErrorEntry&) = default;
};

} // namespace tolvane
