#pragma once
// The signed-in content of the main window: the sidebar beside the detail
// area of open tabs, in a splitter whose sidebar pane collapses but never
// stays narrower than 340, with the overlays the features place over it. It
// puts its rail toggle in the application context for the session headers,
// and is the `WindowHost` of the feature controllers that join it (the kill
// and hand-off flows, arrivals, the attach-ended notice, the session and
// fleet sheets, pending opens: see `WindowFeatures`); the tabs' surfaces are
// built by `TabSurfaces`. Main thread.

#include "TolvaneMac/window/WindowHost.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QSplitter;

namespace tolvane {

class LinkHost;
class MacSidebarMinWidth;
class SessionDetailArea;
class SessionRailToggleSlot;
class TabSurfaces;
class TolvaneMacApp;

class MainWindowContent : public QWidget, public WindowHost {
    Q_OBJECT
public:
    static constexpr int railToggleMs = 200;
    static inline const QString railHiddenKey = QStringLiteral("mac.rail.hidden");

    /// `sidebar` becomes the left pane (the window's fleet sidebar); `tabs`
    /// is the window's state, shared with the sidebar.
    MainWindowContent(TolvaneMacApp& app, MainWindowTabState& tabs, QWidget* sidebar, QWidget* parent = nullptr);
    ~MainWindowContent() override;

    MainWindowTabState& state() const { return *m_state; }
    SessionDetailArea* detail() const { return m_detail; }
    QSplitter* splitter() const { return m_splitter; }
    QWidget* sidebarPane() const { return m_sidebar; }
    MacSidebarMinWidth* sidebarMinWidth() const { return m_minWidth; }
    TabSurfaces& surfaces() const { return *m_surfaces; }

    // ---- Features ---------------------------------------------------------------------
    /// Keeps `controller` (made a child of this window when it has no parent).
    void addController(QObject* controller);
    /// The joined controller of type `T`; null when none joined.
    template <class T> T* controller() const
    {
        for (QObject* c : m_controllers)
            if (auto* t = qobject_cast<T*>(c)) return t;
        return nullptr;
    }

    // ---- Layout ----------------------------------------------------------------------
    double windowWidth() const { return m_windowWidth; }
    /// The ideal sidebar width for the last measured window width.
    double idealSidebarWidth() const;
    /// Shows or hides the sidebar and stores "mac.rail.hidden".
    void toggleRail();
    bool railShowing() const;

    // ---- WindowHost ------------------------------------------------------------------
    MainWindowTabState& tabs() const override { return *m_state; }
    void openTab(const SelectedTerminal& tab) override;
    void selectSurface(SessionWorkspaceSurface surface, const SessionAccessTarget& target) override;
    void openTerminal(const SessionAccessTarget& target, std::optional<QString> input) override;
    QWidget* alertParent() const override;
    QWidget* sheetParent() const override;
    void addOverlay(QWidget* overlay, WindowOverlayPlace place) override;
    void overlaysChanged() override;
    void addHeaderItem(SessionHeaderItem item) override;
    void addSideArea(SessionSideArea area) override;
    TolvaneLinkRouter* linkRouter() const override { return m_linkRouter; }
    /// Presents what the window's link router asks for.
    LinkHost* linkHost() const { return m_linkHost; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Puts this window's rail toggle (matching the rail's state) in the context.
    void publishRailToggle();
    void onSelectionChanged();
    void refreshDetail();
    void placeOverlays();
    void applyIdealWidth();

    TolvaneMacApp& m_app;
    MainWindowTabState* m_state = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_sidebar = nullptr;
    SessionDetailArea* m_detail = nullptr;
    MacSidebarMinWidth* m_minWidth = nullptr;
    /// The bottom trailing corner's overlays, stacked.
    QWidget* m_corner = nullptr;
    TabSurfaces* m_surfaces = nullptr;
    TolvaneLinkRouter* m_linkRouter = nullptr;
    LinkHost* m_linkHost = nullptr;
    WindowSlots m_slots;
    QList<QPointer<QObject>> m_controllers;
    /// The context's toggle slot; a window deleted late (after its context) leaves it alone.
    QPointer<SessionRailToggleSlot> m_railToggleSlot;
    double m_windowWidth = 1280;
    double m_appliedIdeal = -1;
    int m_restoreWidth = 0;
};

} // namespace tolvane
