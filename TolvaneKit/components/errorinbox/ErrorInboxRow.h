#pragma once
// One row of the error inbox list: an app with its counts, or one error
// group (open or closed) with its summary line already formed.

#include "TolvaneKit/models/errorinbox/ErrorInboxRecords.h"

#include <QtCore/QString>

namespace tolvane {

struct ErrorInboxRow {
    enum class Kind { app, group };
    Kind kind = Kind::app;
    ErrorInboxApp app;
    ErrorInboxGroup group;
    QString meta; // the group's summary line
    bool expanded = false;

    /// "errors-app-<name>" or "errors-group-<groupId>".
    QString identifier() const
    {
        return kind == Kind::app ? QStringLiteral("errors-app-") + app.app : QStringLiteral("errors-group-") + group.groupId;
    }
    bool operator==(const ErrorInboxRow&) const = default;
};

} // namespace tolvane

#include <QtCore/QMetaType>
Q_DECLARE_METATYPE(tolvane::ErrorInboxRow)
