#pragma once
// The notice lines at the top of the session list, in order: Tailscale
// disconnected (red), the tmux store's last error (red), its degraded note
// (secondary) and the rail's toast (blue; a click clears it). Each shows only
// while its text is set; the first three cannot be dismissed here.

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

class FleetSidebarStore;
class TmuxStore;

class FleetSidebarNotices : public QWidget {
    Q_OBJECT
public:
    FleetSidebarNotices(TmuxStore& tmux, FleetSidebarStore& store, QWidget* parent = nullptr);

    /// "Tailscale disconnected (" + state + ") — remote sessions and titles will fail."
    static std::optional<QString> tailscaleLine(const TmuxStore& tmux);

    QLabel* tailscale() const { return m_tailscale; }
    QLabel* lastError() const { return m_lastError; }
    QLabel* degraded() const { return m_degraded; }
    QLabel* toast() const { return m_toast; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    TmuxStore& m_tmux;
    FleetSidebarStore& m_store;
    QLabel* m_tailscale;
    QLabel* m_lastError;
    QLabel* m_degraded;
    QLabel* m_toast;
};

} // namespace tolvane
