/*
 * Shows the organised session rows in one list view and keeps selection, visibility and animation
 * in step with them. Rows, continuity states, the filter and the sort settings go into
 * m_organizer, whose model the view displays; a change to them ends in afterRefresh(). That step
 * finds the selected session again by key, because row numbers shift, then emits rowsShown and
 * updates the ticker. Scrolling and resizing also recheck whether the selected row is on screen,
 * and updateSelectedVisible() signals only when the answer flips.
 */
#include "TolvaneMac/sidebar/FleetSidebarList.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/cli/CLIBadgeView.h"
#include "TolvaneKit/components/rail/RailMarkPopover.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/ProcessClock.h"
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

namespace tolvane {

FleetSidebarList::FleetSidebarList(AppContext& context, QWidget* parent, ContinuityStore* continuity,
                                   std::function<APIClient()> makeClient)
    : QListView(parent)
    , m_context(context)
{
    // The default asks the context for its client on each call instead of keeping one from
    // construction.
    if (!makeClient) {
        AppContext* ctx = &context;
        makeClient = [ctx] { return ctx->api(); };
    }
    m_workers = new SessionWorkersDisclosureController(std::move(makeClient), this);
    m_delegate.setWorkers(m_workers);
    MacSessionOrganizer::Parts parts;
    parts.continuity = continuity;
    parts.restartCenter = &context.restartProgress();
    // The list may outlive its context by a deferred delete, and a store the
    // organiser listens to may still announce a change while it goes.
    QPointer<Clock> clock(&context.clock());
    parts.now = [clock] { return clock ? clock->now() : QDateTime::currentDateTimeUtc(); };
    m_organizer = new MacSessionOrganizer(std::move(parts), this);
    // Seeds the organiser with the settings in force now; the connections made further down only
    // bring later changes.
    m_organizer->setSortMode(context.railSort().sortMode());
    m_organizer->setPinnedManual(context.railSort().pinnedManual());
    setObjectName(QStringLiteral("rail-list"));
    setAccessibleName(QStringLiteral("Sessions"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The view takes ownership of neither the model nor the delegate: the model belongs to the
    // organiser, and the delegate is a member of this list.
    setModel(&m_organizer->model());
    setItemDelegate(&m_delegate);
    m_filter.sort = context.railSort().sortMode();

    AppContext* ctx = &context;
    m_delegate.setLogoPainter([ctx](QPainter& painter, const QRectF& rect, const QString& cli, ColorScheme scheme) {
        const CLIKind kind(cli);
        CLIIconBadge::paintCached(painter, rect, kind, ctx->brandColor(kind), scheme == ColorScheme::dark);
    });
    m_delegate.state().now = context.clock().now();
    m_delegate.state().motion.wallMs = context.clock().now().toMSecsSinceEpoch();
    updateMotionFlags();

    connect(&m_delegate, &SessionRailRowDelegate::restartNowRequested, this, &FleetSidebarList::restartNowRequested);
    connect(&m_delegate, &SessionRailRowDelegate::resumeRequested, this, &FleetSidebarList::resumeRequested);
    connect(&m_delegate, &SessionRailRowDelegate::updateMarkPressed, this, &FleetSidebarList::showUpdatePopover);
    connect(&m_delegate, &SessionRailRowDelegate::handoffMarkPressed, this, &FleetSidebarList::showHandoffPopover);
    connect(&context.railSort(), &RailSortSettings::sortModeChanged, this, [this](RailSortMode mode) {
        // The filter carries the sort mode too. If it kept the old mode, setFilter() would compare
        // against a stale value and could skip a filter that asks for the old mode again.
        m_filter.sort = mode;
        m_organizer->setSortMode(mode);
        afterRefresh();
    });
    connect(&context.railSort(), &RailSortSettings::pinnedManualChanged, this, [this](bool manual) {
        m_organizer->setPinnedManual(manual);
        afterRefresh();
    });
    connect(m_organizer, &MacSessionOrganizer::pinnedOrderChanged, this, &FleetSidebarList::pinnedOrderChanged);
    // A disclosure that opens, loads or closes changes its row's height.
    connect(m_workers, &SessionWorkersDisclosureController::stateChanged, this, [this](const QString& key) {
        // Workers state can change for a session that the filter hides; with no row there is no
        // height to lay out again.
        if (rows().indexOfKey(key) < 0) return;
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
    connect(&context.animationGate(), &WorkingAnimationGate::activeChanged, this, [this] {
        updateMotionFlags();
        // Needed when motion stops as well: the ticker then no longer repaints, so this update
        // draws the rows at rest.
        viewport()->update();
        updateTicker();
    });
    connect(context.platform().reduceMotion.get(), &ReduceMotionSetting::changed, this, [this] {
        updateMotionFlags();
        viewport()->update();
        updateTicker();
    });
}

FleetSidebarList::~FleetSidebarList() = default;

void FleetSidebarList::updateMotionFlags()
{
    auto& motion = m_delegate.state().motion;
    // All three conditions must hold. During construction the list is not visible yet, so motion
    // starts inactive and needs another call once the list is shown.
    motion.active = m_context.animationGate().isActive() && isVisible() && isActiveWindow();
    motion.reduceMotion = m_context.platform().reduceMotion->enabled();
}

void FleetSidebarList::setSessions(QList<FleetSearchSession> rows, QList<SessionOrganizationEntry> entries,
                                   std::optional<QStringList> pinnedOrder)
{
    m_organizer->setRows(std::move(rows), std::move(entries), std::move(pinnedOrder));
    afterRefresh();
}

void FleetSidebarList::setContinuity(QList<ContinuitySessionState> continuity)
{
    QHash<QString, ContinuitySessionState> next;
    // If two states share a key, the later one in the list replaces the earlier.
    for (const ContinuitySessionState& state : continuity) next.insert(state.key(), state);
    m_organizer->setPaintedContinuity(std::move(next));
    afterRefresh();
}

void FleetSidebarList::setChangedRows(const QSet<QString>& keys)
{
    // Glows are timed by the clock's uptime, not by its date and time, and the keys on screen at
    // this moment are passed along with the changed ones.
    m_glows.setRecent(keys, visibleKeys(), m_context.clock().uptimeMs());
    updateTicker();
}

void FleetSidebarList::setFilter(const SessionOrganizerFilter& filter)
{
    if (filter == m_filter) return;
    m_filter = filter;
    m_organizer->setFilter(filter);
    afterRefresh();
}

void FleetSidebarList::reorganize()
{
    m_organizer->refresh();
    afterRefresh();
}

// Brings everything that depends on row positions up to date after the model changed, so callers
// must update the organiser first.
void FleetSidebarList::afterRefresh()
{
    m_visible.clear();
    noteVisibleRows();
    // The key may now stand at another index, say 7 instead of 3, so it is looked up anew. If the
    // row is filtered out, the highlight is cleared but m_selectedKey stays, and a later refresh
    // that lists the row selects it again.
    if (m_selectedKey) {
        const int row = rows().indexOfKey(*m_selectedKey);
        if (row >= 0) selectionModel()->setCurrentIndex(rows().index(row), QItemSelectionModel::ClearAndSelect);
        else selectionModel()->clearSelection();
    }
    updateSelectedVisible();
    Q_EMIT rowsShown();
    updateTicker();
}

void FleetSidebarList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The sidebar's width is the published rail width every row reads.
    const double railWidth = parentWidget() ? parentWidget()->width() : width();
    m_delegate.state().railWidth = railWidth;
    // Row heights follow the width (not the height): the layout asks the
    // delegate again when the width changed.
    if (event->size().width() != event->oldSize().width()) scheduleDelayedItemsLayout();
    noteVisibleRows();
    updateSelectedVisible();
}

void FleetSidebarList::scrollContentsBy(int dx, int dy)
{
    // The base class moves the contents first; the visibility checks below read row rectangles and
    // would otherwise see the old scroll position.
    QListView::scrollContentsBy(dx, dy);
    noteVisibleRows();
    updateSelectedVisible();
    updateTicker();
}

// Repeating the current key returns early, so it does not pull the list back after the owner has
// scrolled away. A key that is not listed yet is still remembered, and afterRefresh() selects its
// row once it appears.
void FleetSidebarList::setSelectedKey(const std::optional<QString>& key)
{
    if (key == m_selectedKey) return;
    m_selectedKey = key;
    const int row = key ? rows().indexOfKey(*key) : -1;
    if (row >= 0) {
        selectionModel()->setCurrentIndex(rows().index(row), QItemSelectionModel::ClearAndSelect);
        // The row counts as visible at once; the scroll follows on the next turn.
        m_selectedVisible = true;
        QPointer<FleetSidebarList> self(this);
        const QString target = *key;
        QMetaObject::invokeMethod(this, [self, target] {
            if (self) self->scrollToKey(target);
        }, Qt::QueuedConnection);
    } else {
        selectionModel()->clearSelection();
        updateSelectedVisible();
    }
}

bool FleetSidebarList::isSelectedRowVisible() const
{
    if (!m_selectedKey) return false;
    const int row = rows().indexOfKey(*m_selectedKey);
    if (row < 0) return false;
    // One overlapping pixel is enough. In a viewport 600 high, a row whose top is at 590 counts as
    // visible, while one that starts at 600 does not.
    return visualRect(rows().index(row)).intersects(viewport()->rect());
}

void FleetSidebarList::updateSelectedVisible()
{
    const bool visible = isSelectedRowVisible();
    if (visible == m_selectedVisible) return;
    m_selectedVisible = visible;
    Q_EMIT selectedRowVisibleChanged(visible);
}

void FleetSidebarList::scrollToKey(const QString& key)
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return;
    // Rows near either end cannot be centred fully, as the scroll range stops there.
    scrollTo(rows().index(row), QAbstractItemView::PositionAtCenter);
    updateSelectedVisible();
}

void FleetSidebarList::paintEvent(QPaintEvent* event)
{
    // The rows are painted first, so the drop line further down lies on top of them.
    QListView::paintEvent(event);
    if (!m_firstRowsLogged) {
        // The first paint with session rows on screen, once per list: the
        // moment the owner sees the rail (what start-up figures time).
        const qsizetype shown = visibleKeys().size();
        // A paint without session rows leaves the flag unset, so an empty rail does not use up the
        // single log line.
        if (shown > 0) {
            m_firstRowsLogged = true;
            const std::optional<double> sinceStart = ProcessClock::msSinceProcessStart();
            Log::line(QStringLiteral("DROVANIX first rail rows painted: %1 rows on screen at %2 ms since the epoch, %3")
                          .arg(shown)
                          .arg(QDateTime::currentMSecsSinceEpoch())
                          .arg(sinceStart ? QString::asprintf("%.0f ms after the process started", *sinceStart)
                                          : QStringLiteral("process start unknown")));
        }
    }
    if (!m_dragging || m_dropRow < 0) return;
    int y = 0;
    // m_dropRow is the row the dragged one would land before, and a value equal to the row count
    // means after the last. With 5 rows, 2 puts the line at the top of row 2, and 5 puts it at the
    // bottom of row 4.
    if (m_dropRow < rows().rowCount()) y = visualRect(rows().index(m_dropRow)).top();
    else if (rows().rowCount() > 0) y = visualRect(rows().index(rows().rowCount() - 1)).bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(QPointF(8, y), QPointF(viewport()->width() - 8, y));
}

} // namespace tolvane
