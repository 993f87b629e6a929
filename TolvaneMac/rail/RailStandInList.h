#pragma once
// The sidebar's session list until the fleet sidebar takes its place: the
// fleet read once through the session search (with the organisation entries
// and continuity rows when the server answers them), organised with the
// organizer under the current filter and sort settings, and drawn row by
// row by the rail delegate.
//
// One ticker repaints only the rectangles that move (pulsing dots,
// shimmering words, spinners, glowing rows); it stops when nothing moves,
// when the working-animation gate is inactive or when the list is hidden.
// Relative times follow the injected clock's whole minutes while shown. A
// reload that changes rows makes those rows glow for 2 s.

#include "TolvaneKit/components/rail/RailMarkPopover.h"
#include "TolvaneKit/components/rail/SessionRailRowDelegate.h"
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/organizer/SessionOrganizerFilter.h"
#include "TolvaneKit/models/organizer/SessionOrganizerSnapshotCache.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/models/rail/SessionRowGlow.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>

#include <qcoro/qcorotask.h>

namespace tolvane {

class AppContext;


class RailStandInList : public QListView {
    Q_OBJECT
public:
    /// Frame interval of the ticker in milliseconds.
    static constexpr int frameIntervalMs = 33;

    explicit RailStandInList(AppContext& context, QWidget* parent = nullptr);
    ~RailStandInList() override;

    SessionRailListModel& rows() { return m_model; }
    SessionRailRowDelegate& rowDelegate() { return m_delegate; }
    SessionRowGlowPhases& glows() { return m_glows; }

    /// Reads the session search, the organisation and the continuity rows,
    /// then shows them. A failed organisation or continuity read leaves
    /// those parts out; a failed search keeps the list as it was.
    QCoro::Task<void> load(CancellationToken token);
    /// Starts `load` tied to this list's lifetime.
    void startLoad();

    /// Organises and shows `rows`. After the first fill, rows that are new
    /// or differ glow.
    void setSessions(QList<FleetSearchSession> rows, QList<SessionOrganizationEntry> entries = {},
                     QList<ContinuitySessionState> continuity = {});
    /// The filter the rows are organised by (a change re-organises).
    void setFilter(const SessionOrganizerFilter& filter);
    const SessionOrganizerFilter& filter() const { return m_filter; }
    /// The rows and organisation entries last shown (unfiltered).
    const QList<FleetSearchSession>& sessions() const { return m_sessions; }
    const QList<SessionOrganizationEntry>& entries() const { return m_entries; }

    /// One animation frame: advances motion and glows to the clock and
    /// repaints the moving rectangles. Returns the repainted region.
    QRegion tick();
    /// The ticker runs (something moves, the gate is active, the list shows).
    bool isTicking() const { return m_timer.isActive(); }
    /// Whether anything on screen moves now.
    bool hasMotion();

    /// The key of the row at a viewport point, empty for none.
    QString keyAt(const QPoint& viewportPoint) const;
    /// The popover open now, if any.
    RailMarkPopover* openPopover() const { return m_popover; }
    /// Opens the popover of a row's mark (the mark's identifier).
    void openMarkPopover(const QString& key, const QString& markID);

Q_SIGNALS:
    void loaded();
    void restartNowRequested(const QString& key);
    void resumeRequested(const QString& key);
    void handoffRefOpened(const tolvane::SessionHandoffRowRef& ref);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    /// Organises the rows again; after a reload (not a filter change) changed rows glow.
    void reorganize(bool reload);
    void updateTicker();
    void updateMotionFlags();
    void startMinuteRefresh();
    void noteVisibleRows();
    QSet<QString> visibleKeys() const;
    void showUpdatePopover(const QString& key, const QRect& anchor);
    void showHandoffPopover(const QString& key, const QRect& anchor);

    AppContext& m_context;
    SessionRailListModel m_model;
    SessionRailRowDelegate m_delegate;
    SessionRowGlowPhases m_glows;
    SessionOrganizerSnapshotCache m_cache;
    SessionOrganizerFilter m_filter;
    QList<FleetSearchSession> m_sessions;
    QList<SessionOrganizationEntry> m_entries;
    QHash<QString, ContinuitySessionState> m_continuity;
    QSet<QString> m_visible;
    QBasicTimer m_timer;
    std::optional<CancellationToken> m_minuteTask;
    quint64 m_glowGeneration = 0;
    QPointer<RailMarkPopover> m_popover;
    QMetaObject::Connection m_gateConnection;
};

} // namespace tolvane
