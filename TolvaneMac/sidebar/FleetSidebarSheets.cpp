/*
 * Keeps two optional requests, one to resume a session on a machine and one to manage OpenCode,
 * and shows a window for each while it is set. Setting a request replaces the window of the one
 * before; setting none closes it. When the user closes a window, its request is cleared and the
 * change signal is emitted, so request and window stay in step from both sides.
 */
#include "TolvaneMac/sidebar/FleetSidebarSheets.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneMac/sessionactions/MacOpenCodeManagementSheet.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/terminal/TmuxStore.h"

namespace tolvane {

FleetSidebarSheets::FleetSidebarSheets(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {}

// Builds the sheet's access to the tmux store. The store is held in a QPointer, so once it has
// gone the callbacks answer with no value. If the owner gave no `thisComputer`, the registry
// snapshot's own machine ID is used.
MacResumeOnSheet::Parts FleetSidebarSheets::resumeOnParts() const
{
    MacResumeOnSheet::Parts parts;
    parts.makeClient = m_parts.makeClient;
    parts.thisComputer = m_parts.thisComputer ? m_parts.thisComputer : [] { return MachineRegistrySnapshot::thisMachineID(); };
    QPointer<TmuxStore> tmux(m_parts.tmux);
    parts.resumeLocal = [tmux](QString cli, QString id) -> QCoro::Task<std::optional<QString>> {
        if (!tmux) co_return std::nullopt;
        QCoro::Task<std::optional<QString>> run = tmux->resume(std::move(cli), std::move(id));
        co_return co_await std::move(run);
    };
    parts.justStarted = [tmux](const QString& name) -> std::optional<LocalSession> {
        return tmux ? tmux->justStarted(name) : std::nullopt;
    };
    parts.lastError = [tmux]() -> std::optional<QString> { return tmux ? tmux->lastError() : std::nullopt; };
    return parts;
}

void FleetSidebarSheets::setResumeOnRequest(std::optional<MacResumeOnRequest> request)
{
    // Setting the same request again, or none when none is set, neither reopens the window nor
    // emits the signal.
    if (m_resumeOn == request) return;
    if (m_resumeWindow) {
        // Closing the old sheet clears nothing further: the new request replaces it.
        SheetWindow* old = m_resumeWindow;
        m_resumeWindow.clear();
        // This also cuts off the handler that would have deleted the window, hence the explicit
        // deleteLater() below.
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_resumeOn = std::move(request);
    // Emitted once the new request is stored but before its window exists.
    Q_EMIT resumeOnRequestChanged();
    if (!m_resumeOn) return;
    auto* sheet = new MacResumeOnSheet(*m_resumeOn, resumeOnParts());
    auto* window = new SheetWindow(sheet, m_parts.host);
    m_resumeSheet = sheet;
    m_resumeWindow = window;
    connect(sheet, &MacResumeOnSheet::opened, this, [this](const SelectedTerminal& tab) {
        if (m_parts.openTab) m_parts.openTab(tab);
    });
    connect(sheet, &MacResumeOnSheet::closeRequested, window, &QDialog::close);
    connect(window, &QDialog::finished, this, [this, window] {
        window->deleteLater();
        // Only the current window may clear the request.
        if (m_resumeWindow == window) {
            m_resumeWindow.clear();
            m_resumeOn.reset();
            Q_EMIT resumeOnRequestChanged();
        }
    });
    window->present();
}

// Takes the same steps as setResumeOnRequest, on its own request and window, so both windows can
// be open together.
void FleetSidebarSheets::setOpenCodeRequest(std::optional<MacOpenCodeManagementRequest> request)
{
    if (m_openCode == request) return;
    if (m_openCodeWindow) {
        SheetWindow* old = m_openCodeWindow;
        m_openCodeWindow.clear();
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_openCode = std::move(request);
    Q_EMIT openCodeRequestChanged();
    if (!m_openCode) return;
    auto* sheet = new MacOpenCodeManagementSheet(*m_openCode, m_parts.makeClient);
    auto* window = new SheetWindow(sheet, m_parts.host);
    m_openCodeSheet = sheet;
    m_openCodeWindow = window;
    QPointer<FleetSidebarStore> store(m_parts.store);
    QPointer<TmuxStore> tmux(m_parts.tmux);
    // Completion does not close the window; that waits for closeRequested. The two stores are
    // checked separately, so the loss of one does not keep the other from refreshing.
    connect(sheet, &MacOpenCodeManagementSheet::completed, this, [store, tmux](const QString& message) {
        if (store) {
            store->setToast(message);
            store->reload(true);
        }
        if (tmux) tmux->refresh();
    });
    connect(sheet, &MacOpenCodeManagementSheet::closeRequested, window, &QDialog::close);
    connect(window, &QDialog::finished, this, [this, window] {
        window->deleteLater();
        if (m_openCodeWindow == window) {
            m_openCodeWindow.clear();
            m_openCode.reset();
            Q_EMIT openCodeRequestChanged();
        }
    });
    window->present();
}

} // namespace tolvane
