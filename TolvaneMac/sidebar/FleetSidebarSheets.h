#pragma once
// The rail's two pending session sheets: resume a saved session on another
// machine and manage an OpenCode conversation. Setting a request presents its
// sheet (window-modal on the rail's window); closing the sheet clears it. A
// resume opens its tab through the window's tab opener; an OpenCode success
// becomes the rail's toast and reloads the tmux list and the session list.
// Main thread.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/sessionactions/MacOpenCodeManagementRequest.h"
#include "TolvaneMac/sessionactions/MacOpenCodeManagementSheet.h"
#include "TolvaneMac/sessionactions/MacResumeOnRequest.h"
#include "TolvaneMac/sessionactions/MacResumeOnSheet.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace tolvane {

class FleetSidebarStore;
class SheetWindow;
class TmuxStore;

class FleetSidebarSheets : public QObject {
    Q_OBJECT
public:
    struct Parts {
        /// The widget the sheets are presented over.
        QWidget* host = nullptr;
        std::function<APIClient()> makeClient;
        TmuxStore* tmux = nullptr;
        FleetSidebarStore* store = nullptr;
        /// Selects (opening when needed) a main-window tab.
        std::function<void(const SelectedTerminal&)> openTab;
        /// This computer's machine id (default: the registry's).
        std::function<std::optional<MachineID>()> thisComputer;
    };

    explicit FleetSidebarSheets(Parts parts, QObject* parent = nullptr);

    const std::optional<MacResumeOnRequest>& resumeOnRequest() const { return m_resumeOn; }
    const std::optional<MacOpenCodeManagementRequest>& openCodeRequest() const { return m_openCode; }
    void setResumeOnRequest(std::optional<MacResumeOnRequest> request);
    void setOpenCodeRequest(std::optional<MacOpenCodeManagementRequest> request);

    MacResumeOnSheet* resumeOnSheet() const { return m_resumeSheet.data(); }
    MacOpenCodeManagementSheet* openCodeSheet() const { return m_openCodeSheet.data(); }
    /// The resume-on sheet's strategies over the tmux store.
    MacResumeOnSheet::Parts resumeOnParts() const;

Q_SIGNALS:
    void resumeOnRequestChanged();
    void openCodeRequestChanged();

private:
    Parts m_parts;
    std::optional<MacResumeOnRequest> m_resumeOn;
    std::optional<MacOpenCodeManagementRequest> m_openCode;
    QPointer<SheetWindow> m_resumeWindow;
    QPointer<MacResumeOnSheet> m_resumeSheet;
    QPointer<SheetWindow> m_openCodeWindow;
    QPointer<MacOpenCodeManagementSheet> m_openCodeSheet;
};

} // namespace tolvane
