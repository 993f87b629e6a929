#pragma once
// What the main window offers the features that join it: its tabs (select a
// surface, open a tab, open a session's terminal), the widgets alerts and
// sheets are presented on, and the slots where a feature draws: an overlay
// over the content, an item in every session header, an area around every
// tab body. A feature controller keeps this interface and the application
// (`TolvaneMacApp`, its context and stores); it never reaches into the
// window's own widgets. See "How a feature joins the window" in
// docs/architecture.md. Main thread.

#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"
#include "TolvaneKit/models/sessionlifecycle/SessionWorkspaceSurface.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtCore/QList>

#include <functional>
#include <optional>

class QHBoxLayout;
class QWidget;

namespace tolvane {

class TolvaneLinkRouter;

class MainWindowTabState;
class SessionHeaderBar;

/// Where an overlay sits over the window's content.
enum class WindowOverlayPlace {
    /// Stacked in the bottom trailing corner, in the order added (the arrival
    /// banner, then the attach-ended notice); the window shows the corner while
    /// any of its overlays is shown.
    corner,
};

/// One session header being built, for a header item.
struct SessionHeaderPlace {
    /// The session, titled as its header shows it.
    SessionAccessTarget target;
    SessionWorkspaceSurface surface = SessionWorkspaceSurface::conversation;
    /// The bar: connect to its `headerActionChosen` for the menu items offered.
    SessionHeaderBar* header = nullptr;
    /// The header's row: widgets added here sit after the bar.
    QHBoxLayout* row = nullptr;
    /// The window's menu offers, given to the bar once every item has run.
    SessionHeaderMenuContext* menu = nullptr;
};
using SessionHeaderItem = std::function<void(const SessionHeaderPlace& place)>;

/// One tab body being built (a terminal or a conversation), for a side area.
struct SessionBodyPlace {
    SelectedTerminal tab;
    SessionAccessTarget target;
    SessionWorkspaceSurface surface = SessionWorkspaceSurface::conversation;
};
/// Returns what shows in the body's place under the header: `body` itself, or
/// a new widget that holds it (a panel beside it, say).
using SessionSideArea = std::function<QWidget*(const SessionBodyPlace& place, QWidget* body)>;

/// The slots' registrations, in the order features joined.
struct WindowSlots {
    QList<SessionHeaderItem> headerItems;
    QList<SessionSideArea> sideAreas;
};

class WindowHost {
public:
    /// The window's selection and open tabs.
    virtual MainWindowTabState& tabs() const = 0;
    /// Opens `tab` (when not open) and selects it.
    virtual void openTab(const SelectedTerminal& tab) = 0;
    /// Shows the session's conversation, or opens its terminal.
    virtual void selectSurface(SessionWorkspaceSurface surface, const SessionAccessTarget& target) = 0;
    /// Opens the session's terminal tab; with `input`, types it there.
    virtual void openTerminal(const SessionAccessTarget& target, std::optional<QString> input) = 0;

    /// Alerts (`QMessageBox`) are window-modal children of this widget.
    virtual QWidget* alertParent() const = 0;
    /// Sheets (`SheetWindow`) present over this window.
    virtual QWidget* sheetParent() const = 0;

    /// Places `overlay` (a new, parentless widget) over the content.
    virtual void addOverlay(QWidget* overlay, WindowOverlayPlace place) = 0;
    /// An overlay was shown, hidden or resized: the window places them again.
    virtual void overlaysChanged() = 0;
    /// Runs `item` for every session header built from now on.
    virtual void addHeaderItem(SessionHeaderItem item) = 0;
    /// Runs `area` for every tab body built from now on, after those added before.
    virtual void addSideArea(SessionSideArea area) = 0;
    /// The window's link router (its link host presents what it asks for);
    /// null: a host without one.
    virtual TolvaneLinkRouter* linkRouter() const { return nullptr; }

protected:
    ~WindowHost() = default;
};

} // namespace tolvane
