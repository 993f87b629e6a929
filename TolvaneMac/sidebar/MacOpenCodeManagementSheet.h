#pragma once
// The sheet that renames or deletes an OpenCode session. This form names the
// session and the operation and closes; the rename and delete calls arrive
// with the session action flows, which call `completed` with a result text.

#include "TolvaneMac/sidebar/MacOrganizerActions.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class MacOpenCodeManagementSheet : public QWidget {
    Q_OBJECT
public:
    MacOpenCodeManagementSheet(MacOpenCodeManagementRequest request, std::function<void(QString)> completed,
                               std::function<void()> onClose, QWidget* parent = nullptr);

    const MacOpenCodeManagementRequest& request() const { return m_request; }

private:
    MacOpenCodeManagementRequest m_request;
    std::function<void(QString)> m_completed;
};

} // namespace tolvane
