#pragma once
// The window's current `SessionRailToggle`, held in the application context so
// every session header below the window labels and drives its left button from
// it. Absent until a window puts one in. `changed` after every replacement.
// Main thread only.

#include "TolvaneKit/models/header/SessionRailToggle.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class SessionRailToggleSlot final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<SessionRailToggle>& toggle() const { return m_toggle; }
    void setToggle(std::optional<SessionRailToggle> toggle)
    {
        m_toggle = std::move(toggle);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    std::optional<SessionRailToggle> m_toggle;
};

} // namespace tolvane
