#pragma once
// Desktop notifications (the freedesktop notification service on Linux).

#include <QtCore/QString>

namespace tolvane {

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    /// Posts one notification; false when no notification service answered.
    virtual bool notify(const QString& title, const QString& body) = 0;
};

} // namespace tolvane
