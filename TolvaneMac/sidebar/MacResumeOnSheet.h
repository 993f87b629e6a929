#pragma once
// The sheet that resumes a session on another machine. This form names the
// session and closes; the machine choice and the hand-off arrive with the
// session action flows, which call `onOpen` with the tab to select.

#include "TolvaneMac/sidebar/MacOrganizerActions.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class TmuxStore;

class MacResumeOnSheet : public QWidget {
    Q_OBJECT
public:
    MacResumeOnSheet(MacResumeOnRequest request, TmuxStore& store, std::function<void(SelectedTerminal)> onOpen,
                     std::function<void()> onClose, QWidget* parent = nullptr);

    const MacResumeOnRequest& request() const { return m_request; }

private:
    MacResumeOnRequest m_request;
    std::function<void(SelectedTerminal)> m_onOpen;
};

} // namespace tolvane
