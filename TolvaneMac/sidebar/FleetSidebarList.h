#pragma once
// The session rail's list: one list view over the organised rail
// (`MacSessionOrganizer`: header, error lines, pinned and sessions blocks,
// day or machine groups, the narrowing line), whose session rows the rail
// delegate paints (no widget per row). A click opens a row (not one rebuilt
// from an archive snapshot), toggles a group or clears a row's status line;
// the menu column asks for the row's action card, a right click (or the Menu
// key) for its context menu; Return, Enter or Space opens the focused row
// (arrows move the focus, not the open row's selection); pinned rows can be dragged (a line shows where they land) and
// moved, reported as the new visible pinned order (the host saves it). A
// main session with workers shows their disclosure under its row: a click on
// its header opens or closes it (the first opening loads the workers), a
// click on "Retry" loads again. A live row of a machine section shows its
// access buttons; a press reports the row's target.
//
// One ticker repaints only the rectangles that move (pulsing dots,
// shimmering words, spinners, glowing rows), each at the slowest rate that
// looks smooth for it (a breathing dot 8 frames a second, a spinner 12): the
// ticker runs at the fastest rate of what is on screen and repaints a
// rectangle only when its own next frame is due. It stops when nothing moves,
// when the working-animation gate is inactive, when the window is not the
// active one or when the list is hidden.
// Relative times follow the injected clock's whole minutes while shown. The
// rows the host names as recently changed glow.

#include "TolvaneKit/components/rail/RailMarkPopover.h"
#include "TolvaneKit/components/rail/SessionRailRowDelegate.h"
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/organizer/SessionOrganizerFilter.h"
#include "TolvaneKit/models/organizer/SessionOrganizerSnapshotCache.h"
#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneMac/sidebar/MacSessionOrganizer.h"
#include "TolvaneMac/sidebar/MacSessionOrganizerDelegate.h"
#include "TolvaneKit/models/rail/SessionRowGlow.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/stores/rail/SessionWorkersDisclosureController.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>

namespace tolvane {

class AppContext;


class FleetSidebarList : public QListView {
    Q_OBJECT
public:
    /// The ticker's interval while only glows move (milliseconds).
    static constexpr int glowFrameMs = CompactSessionRailRowPainter::glowFrameMs;

    /// `makeClient` builds the client of each workers load (none: the context's client).
    explicit FleetSidebarList(AppContext& context, QWidget* parent = nullptr, ContinuityStore* continuity = nullptr,
                              std::function<APIClient()> makeClient = {});
    ~FleetSidebarList() override;

    MacSessionOrganizerModel& rows() { return m_organizer->model(); }
    const MacSessionOrganizerModel& rows() const { return m_organizer->model(); }
    MacSessionOrganizer& organizer() { return *m_organizer; }
    MacSessionOrganizerDelegate& rowDelegate() { return m_delegate; }
    SessionRowGlowPhases& glows() { return m_glows; }
    /// The open, loading and loaded state of the rows' workers disclosures.
    SessionWorkersDisclosureController& workers() { return *m_workers; }
    /// Opens or closes the workers disclosure of a main session's row (as a
    /// click on its header does); false when the row has none.
    bool toggleWorkers(const QString& key);

    /// Organises and shows `rows` with their organisation entries, the
    /// pinned order (row keys; empty: the entries' own order) and the
    /// continuity rows.
    void setSessions(QList<FleetSearchSession> rows, QList<SessionOrganizationEntry> entries = {},
                     std::optional<QStringList> pinnedOrder = std::nullopt);
    void setContinuity(QList<ContinuitySessionState> continuity);
    /// Rows that changed in the last load: they glow.
    void setChangedRows(const QSet<QString>& keys);
    /// The selected session's key: its row is drawn selected and, when the
    /// key changes to a value, centred.
    void setSelectedKey(const std::optional<QString>& key);
    const std::optional<QString>& selectedKey() const { return m_selectedKey; }
    /// Whether the row of the selected key is inside the viewport.
    bool isSelectedRowVisible() const;
    /// Centres the row of `key` (nothing when it is not listed).
    void scrollToKey(const QString& key);
    /// The filter the rows are organised by (a change re-organises).
    void setFilter(const SessionOrganizerFilter& filter);
    const SessionOrganizerFilter& filter() const { return m_filter; }
    /// The rows and organisation entries last shown (unfiltered).
    const QList<FleetSearchSession>& sessions() const { return m_organizer->rows(); }
    const QList<SessionOrganizationEntry>& entries() const { return m_organizer->entries(); }

    /// One animation frame: advances motion and glows to the clock and
    /// repaints the moving rectangles. Returns the repainted region.
    QRegion tick();
    /// The ticker runs (something moves, the gate is active, the window is
    /// active, the list shows).
    bool isTicking() const { return m_timer.isActive(); }
    /// The ticker's interval now (milliseconds; 0 when it is stopped).
    int tickIntervalMs() const { return m_timer.isActive() ? m_tickMs : 0; }
    /// Whether anything on screen moves now.
    bool hasMotion();

    /// The continuity state the row of `key` shows; none when it shows none.
    std::optional<ContinuitySessionState> continuityOf(const QString& key) const;

    /// Where a row's access button is drawn (viewport coordinates); none when
    /// the row is not listed or does not show that button.
    std::optional<QRectF> accessButtonRect(const QString& key, MacSessionAccessButtons::Button button) const;

    /// The key of the row at a viewport point, empty for none.
    QString keyAt(const QPoint& viewportPoint) const;
    /// The popover open now, if any.
    RailMarkPopover* openPopover() const { return m_popover; }
    /// Opens the popover of a row's mark (the mark's identifier).
    void openMarkPopover(const QString& key, const QString& markID);

    /// Moves the pinned row `key` before the pinned row `beforeKey` (empty:
    /// after the last pinned row) and reports the new visible pinned order,
    /// as a drag does. Nothing happens for a row that is not pinned.
    void dropPinned(const QString& key, const QString& beforeKey);
    /// The visible pinned rows in their order.
    QList<SessionTagIdentity> visiblePinned() const;

Q_SIGNALS:
    /// The organised rows changed (the host's filter counts read them).
    void rowsShown();
    /// A plain click on a row.
    void rowOpened(const QString& key);
    /// The row's menu column ("⋯") was pressed: its action card.
    void rowMenuRequested(const QString& key, const QPoint& globalPos);
    /// A live row's "View only here" access button was pressed.
    void accessViewOnlyRequested(const tolvane::SessionAccessTarget& target);
    /// A live row's "Kill session" access button was pressed (not confirmed yet).
    void accessKillRequested(const tolvane::SessionAccessTarget& target);
    /// The row was right-clicked: its context menu.
    void rowContextMenuRequested(const QString& key, const QPoint& globalPos);
    /// Pinned rows were dragged into a new visible order.
    void pinnedOrderChanged(const QList<tolvane::SessionTagIdentity>& visibleOrder);
    /// The selected row came into or left the viewport.
    void selectedRowVisibleChanged(bool visible);
    void restartNowRequested(const QString& key);
    void resumeRequested(const QString& key);
    void handoffRefOpened(const tolvane::SessionHandoffRowRef& ref);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void reorganize();
    void afterRefresh();
    const MacSessionOrganizerItem* itemAt(int row) const { return m_organizer->model().item(row); }
    void updateSelectedVisible();
    bool isPinnedRow(const QString& key) const;
    void updateTicker();
    /// The shortest frame interval of what moves on screen; 0 when nothing does.
    int motionFrameMs();
    /// Calls `f(index, rect)` for each session row that meets the viewport, top to bottom.
    template <class F> void forVisibleRows(F&& f) const;
    void updateMotionFlags();
    void startMinuteRefresh();
    void noteVisibleRows();
    QSet<QString> visibleKeys() const;
    void showUpdatePopover(const QString& key, const QRect& anchor);
    void showHandoffPopover(const QString& key, const QRect& anchor);

    AppContext& m_context;
    MacSessionOrganizer* m_organizer = nullptr;
    SessionWorkersDisclosureController* m_workers = nullptr;
    MacSessionOrganizerDelegate m_delegate;
    SessionRowGlowPhases m_glows;
    SessionOrganizerFilter m_filter;
    std::optional<QString> m_selectedKey;
    bool m_selectedVisible = false;
    // A press on a pinned row may become a drag.
    QString m_pressKey;
    QPoint m_pressPos;
    bool m_dragging = false;
    int m_dropRow = -1;
    QSet<QString> m_visible;
    QBasicTimer m_timer;
    int m_tickMs = 0;
    // The wall and uptime clocks at the last frame (for each rectangle's own rate).
    qint64 m_lastFrameWallMs = 0;
    qint64 m_lastFrameUptimeMs = 0;
    bool m_firstRowsLogged = false;
    std::optional<CancellationToken> m_minuteTask;
    QPointer<RailMarkPopover> m_popover;
    QMetaObject::Connection m_gateConnection;
};

} // namespace tolvane
