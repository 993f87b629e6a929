#include "TolvaneMac/sidebar/FleetSidebarList.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/cli/CLIBadgeView.h"
#include "TolvaneKit/components/rail/RailMarkPopover.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/ProcessClock.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtCore/QTimerEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace tolvane {

FleetSidebarList::FleetSidebarList(AppContext& context, QWidget* parent, ContinuityStore* continuity,
                                   std::function<APIClient()> makeClient)
    : QListView(parent)
    , m_context(context)
{
    if (!makeClient) {
        AppContext* ctx = &context;
        makeClient = [ctx] { return ctx->api(); };
    }
    m_workers = new SessionWorkersDisclosureController(std::move(makeClient), this);
    m_delegate.setWorkers(m_workers);
    MacSessionOrganizer::Parts parts;
    parts.continuity = continuity;
    parts.restartCenter = &context.restartProgress();
    Clock* clock = &context.clock();
    parts.now = [clock] { return clock->now(); };
    m_organizer = new MacSessionOrganizer(std::move(parts), this);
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
        if (rows().indexOfKey(key) < 0) return;
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
    connect(&context.animationGate(), &WorkingAnimationGate::activeChanged, this, [this] {
        updateMotionFlags();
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
    for (const ContinuitySessionState& state : continuity) next.insert(state.key(), state);
    m_organizer->setPaintedContinuity(std::move(next));
    afterRefresh();
}

void FleetSidebarList::setChangedRows(const QSet<QString>& keys)
{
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

void FleetSidebarList::afterRefresh()
{
    m_visible.clear();
    noteVisibleRows();
    if (m_selectedKey) {
        const int row = rows().indexOfKey(*m_selectedKey);
        if (row >= 0) selectionModel()->setCurrentIndex(rows().index(row), QItemSelectionModel::ClearAndSelect);
        else selectionModel()->clearSelection();
    }
    updateSelectedVisible();
    Q_EMIT rowsShown();
    updateTicker();
}

template <class F> void FleetSidebarList::forVisibleRows(F&& f) const
{
    const QRect area = viewport()->rect();
    // Start at the row under the viewport's top (rows above it are not walked).
    int first = 0;
    for (int y = area.top(); y <= std::min(area.bottom(), area.top() + 8); y += 4) {
        const QModelIndex top = indexAt(QPoint(area.center().x(), y));
        if (top.isValid()) {
            first = top.row();
            break;
        }
    }
    // The row under the top may be one that started above it: step back while rows still meet the area.
    while (first > 0 && visualRect(rows().index(first - 1)).bottom() >= area.top()) --first;
    for (int row = first; row < rows().rowCount(); ++row) {
        const QModelIndex index = rows().index(row);
        const QRect r = visualRect(index);
        if (r.bottom() < area.top()) continue;
        if (r.top() > area.bottom()) break;
        if (!MacSessionOrganizerDelegate::isRow(index)) continue;
        f(index, r);
    }
}

QSet<QString> FleetSidebarList::visibleKeys() const
{
    QSet<QString> keys;
    forVisibleRows([&keys](const QModelIndex& index, const QRect&) {
        keys.insert(index.data(SessionRailListModel::KeyRole).toString());
    });
    return keys;
}

void FleetSidebarList::noteVisibleRows()
{
    if (!isVisible()) return;
    const QSet<QString> now = visibleKeys();
    QSet<QString> appeared = now;
    appeared.subtract(m_visible);
    m_visible = now;
    if (!appeared.isEmpty()) m_glows.appeared(appeared, m_context.clock().uptimeMs());
}

int FleetSidebarList::motionFrameMs()
{
    if (!isVisible()) return 0;
    int frameMs = 0;
    const auto take = [&frameMs](int ms) { frameMs = frameMs == 0 ? ms : std::min(frameMs, ms); };
    if (!m_glows.glowing(m_context.clock().uptimeMs()).isEmpty()) take(glowFrameMs);
    if (!m_delegate.state().motion.active) return frameMs;
    forVisibleRows([&](const QModelIndex& index, const QRect& r) {
        for (const CompactSessionRailRowPainter::Moving& m : m_delegate.moving(index, r)) take(m.frameMs);
    });
    return frameMs;
}

bool FleetSidebarList::hasMotion()
{
    return motionFrameMs() > 0;
}

void FleetSidebarList::updateTicker()
{
    const int frameMs = motionFrameMs();
    if (frameMs == 0) {
        m_timer.stop();
        m_tickMs = 0;
        return;
    }
    if (m_timer.isActive() && frameMs == m_tickMs) return;
    if (!m_timer.isActive()) {
        m_lastFrameWallMs = m_context.clock().now().toMSecsSinceEpoch();
        m_lastFrameUptimeMs = m_context.clock().uptimeMs();
    }
    m_tickMs = frameMs;
    m_timer.start(frameMs, Qt::PreciseTimer, this);
}

QRegion FleetSidebarList::tick()
{
    auto& state = m_delegate.state();
    const qint64 lastWall = m_lastFrameWallMs;
    const qint64 lastUptime = m_lastFrameUptimeMs;
    state.motion.wallMs = m_context.clock().now().toMSecsSinceEpoch();
    updateMotionFlags();
    const qint64 uptime = m_context.clock().uptimeMs();
    m_lastFrameWallMs = state.motion.wallMs;
    m_lastFrameUptimeMs = uptime;
    // A rectangle is repainted when its own next frame is due: its frame
    // number on the clock changed since the last tick.
    const auto due = [](qint64 before, qint64 now, int frameMs) {
        const auto frame = [frameMs](qint64 t) { return t >= 0 ? t / frameMs : (t - frameMs + 1) / frameMs; };
        return frame(now) != frame(before);
    };
    QHash<QString, double> glows;
    for (const QString& key : m_glows.glowing(uptime)) glows.insert(key, m_glows.opacity(key, uptime));
    const bool glowFrame = due(lastUptime, uptime, glowFrameMs);
    QRegion region;
    forVisibleRows([&](const QModelIndex& index, const QRect& r) {
        const QString key = index.data(SessionRailListModel::KeyRole).toString();
        const bool glowing = glows.contains(key);
        const bool shown = state.glows.contains(key);
        // A glow repaints its row at its own rate, at once when it starts, and
        // once more without it when it ends.
        if (glowing ? glowFrame || !shown : shown) {
            region += r;
            return;
        }
        for (const CompactSessionRailRowPainter::Moving& moving : m_delegate.moving(index, r))
            if (due(lastWall, state.motion.wallMs, moving.frameMs)) region += moving.rect.toAlignedRect();
    });
    // The delegate draws each glow at the opacity of its last frame.
    for (auto it = state.glows.begin(); it != state.glows.end();)
        it = glows.contains(it.key()) ? std::next(it) : state.glows.erase(it);
    for (auto it = glows.constBegin(); it != glows.constEnd(); ++it)
        if (glowFrame || !state.glows.contains(it.key())) state.glows.insert(it.key(), it.value());
    region &= viewport()->rect();
    if (!region.isEmpty()) viewport()->update(region);
    updateTicker();
    return region;
}

void FleetSidebarList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId()) tick();
    else QListView::timerEvent(event);
}

bool FleetSidebarList::event(QEvent* event)
{
    const bool handled = QListView::event(event);
    // The window's activation reaches its children as these two events.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        // Nothing moves while another window is the active one; the rows hold still.
        updateMotionFlags();
        viewport()->update();
        updateTicker();
    }
    return handled;
}

void FleetSidebarList::startMinuteRefresh()
{
    if (m_minuteTask) m_minuteTask->cancel();
    Clock* clock = &m_context.clock();
    m_delegate.state().now = clock->now();
    m_minuteTask = OwnedTask::start(this, QStringLiteral("rail minute refresh"), [this, clock](CancellationToken token) -> QCoro::Task<void> {
        for (;;) {
            const qint64 ms = clock->now().toMSecsSinceEpoch();
            const qint64 wait = 60'000 - ((ms % 60'000) + 60'000) % 60'000;
            co_await clock->sleepFor(wait, token);
            token.throwIfCancelled();
            m_delegate.state().now = clock->now();
            viewport()->update();
        }
    });
}

void FleetSidebarList::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    updateMotionFlags();
    startMinuteRefresh();
    noteVisibleRows();
    updateTicker();
}

void FleetSidebarList::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    if (m_minuteTask) m_minuteTask->cancel();
    m_minuteTask.reset();
    m_visible.clear();
    updateMotionFlags();
    updateTicker();
}

void FleetSidebarList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The sidebar's width is the published rail width every row reads.
    const double railWidth = parentWidget() ? parentWidget()->width() : width();
    m_delegate.state().railWidth = railWidth;
    // Row heights follow the width; the layout asks the delegate again.
    scheduleDelayedItemsLayout();
    noteVisibleRows();
    updateSelectedVisible();
}

void FleetSidebarList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    noteVisibleRows();
    updateSelectedVisible();
    updateTicker();
}

QString FleetSidebarList::keyAt(const QPoint& viewportPoint) const
{
    return indexAt(viewportPoint).data(SessionRailListModel::KeyRole).toString();
}

std::optional<ContinuitySessionState> FleetSidebarList::continuityOf(const QString& key) const
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return std::nullopt;
    return itemAt(row)->row.continuity;
}

std::optional<QRectF> FleetSidebarList::accessButtonRect(const QString& key, MacSessionAccessButtons::Button button) const
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return std::nullopt;
    const QModelIndex index = rows().index(row);
    const std::optional<QRectF> area = m_delegate.accessRect(index, visualRect(index));
    if (!area) return std::nullopt;
    for (const auto& [shown, rect] : MacSessionOrganizerDelegate::accessButtons(index)->layout(*area))
        if (shown == button) return rect;
    return std::nullopt;
}

void FleetSidebarList::openMarkPopover(const QString& key, const QString& markID)
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return;
    const QModelIndex index = rows().index(row);
    const QRect item = visualRect(index);
    const auto& g = m_delegate.geometry(index, item);
    const auto* piece = g.compact.find(markID);
    if (!piece) return;
    const QPointF at = SessionRailRowDelegate::contentRect(item).topLeft() + g.text.topLeft();
    const QRect anchor = piece->rect.translated(at).toAlignedRect();
    if (markID == QLatin1String("handoff-mark")) showHandoffPopover(key, anchor);
    else showUpdatePopover(key, anchor);
}

void FleetSidebarList::showUpdatePopover(const QString& key, const QRect& anchor)
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return;
    const CompactSessionRailRow& r = itemAt(row)->row;
    if (!r.continuity) return;
    if (m_popover) m_popover->close();
    m_popover = RailMarkPopover::updateInfo(ContinuityRowPresentation::updateDetail(*r.continuity), this);
    m_popover->popUp(QRect(viewport()->mapToGlobal(anchor.topLeft()), anchor.size()));
}

void FleetSidebarList::showHandoffPopover(const QString& key, const QRect& anchor)
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return;
    const CompactSessionRailRow& r = itemAt(row)->row;
    const auto parts = r.handoffParts();
    if (!parts) return;
    if (m_popover) m_popover->close();
    m_popover = RailMarkPopover::handoffInfo(*parts, r.canOpenHandoffRef, this);
    connect(m_popover, &RailMarkPopover::refOpened, this, &FleetSidebarList::handoffRefOpened);
    m_popover->popUp(QRect(viewport()->mapToGlobal(anchor.topLeft()), anchor.size()));
}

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
    scrollTo(rows().index(row), QAbstractItemView::PositionAtCenter);
    updateSelectedVisible();
}

bool FleetSidebarList::toggleWorkers(const QString& key)
{
    const int row = rows().indexOfKey(key);
    if (row < 0) return false;
    const MacSessionOrganizerItem* item = itemAt(row);
    if (!item->workers) return false;
    const FleetSearchSession* session = nullptr;
    if (const OrganizedSession* organized = m_organizer->organized(key)) session = &organized->session;
    if (!session) return false;
    m_workers->toggle({session->machine.rawValue, session->cli.rawValue, session->sessionID});
    return true;
}

bool FleetSidebarList::isPinnedRow(const QString& key) const
{
    const int row = rows().indexOfKey(key);
    return row >= 0 && itemAt(row)->row.isPinned;
}

QList<SessionTagIdentity> FleetSidebarList::visiblePinned() const
{
    QList<SessionTagIdentity> out;
    for (const OrganizedSession& row : m_organizer->livePinned()) out.append(row.session.tagIdentity());
    return out;
}

void FleetSidebarList::dropPinned(const QString& key, const QString& beforeKey)
{
    if (!isPinnedRow(key) || key == beforeKey) return;
    const QList<OrganizedSession>& pinned = m_organizer->livePinned();
    qsizetype from = -1;
    qsizetype to = pinned.size();
    for (qsizetype i = 0; i < pinned.size(); ++i) {
        if (pinned.at(i).id() == key) from = i;
        if (!beforeKey.isEmpty() && pinned.at(i).id() == beforeKey) to = i;
    }
    if (from < 0 || to == from || to == from + 1) return;
    m_organizer->dropPinned({from}, to);
}

void FleetSidebarList::mousePressEvent(QMouseEvent* event)
{
    m_pressKey.clear();
    m_dragging = false;
    if (event->button() == Qt::LeftButton) {
        const QString key = keyAt(event->position().toPoint());
        if (!key.isEmpty() && isPinnedRow(key)) {
            m_pressKey = key;
            m_pressPos = event->position().toPoint();
        }
    }
    QListView::mousePressEvent(event);
}

void FleetSidebarList::mouseMoveEvent(QMouseEvent* event)
{
    const QString hovered = keyAt(event->position().toPoint());
    if (hovered != m_delegate.hoveredKey()) {
        m_delegate.setHoveredKey(hovered);
        viewport()->update();
    }
    if (!m_pressKey.isEmpty() && (event->buttons() & Qt::LeftButton)) {
        const QPoint pos = event->position().toPoint();
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) m_dragging = true;
        if (m_dragging) {
            // The drop lands before the pinned row under the pointer (its lower
            // half: after it); -1 outside the pinned rows.
            int target = -1;
            const QModelIndex index = indexAt(pos);
            if (index.isValid() && isPinnedRow(index.data(SessionRailListModel::KeyRole).toString())) {
                target = index.row();
                if (pos.y() > visualRect(index).center().y()) ++target;
            }
            if (target != m_dropRow) {
                m_dropRow = target;
                viewport()->update();
            }
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void FleetSidebarList::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    if (!m_delegate.hoveredKey().isEmpty()) {
        m_delegate.setHoveredKey(QString());
        viewport()->update();
    }
}

void FleetSidebarList::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        const QString key = m_pressKey;
        const int drop = m_dropRow;
        m_dragging = false;
        m_pressKey.clear();
        m_dropRow = -1;
        viewport()->update();
        if (drop >= 0) {
            QString before;
            if (const MacSessionOrganizerItem* item = itemAt(drop))
                if (item->kind == MacSessionOrganizerItem::Kind::row && isPinnedRow(item->key)) before = item->key;
            dropPinned(key, before);
        }
        return;
    }
    m_pressKey.clear();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid()) return;
    const MacSessionOrganizerItem* item = itemAt(index.row());
    if (!item) return;
    if (item->kind == MacSessionOrganizerItem::Kind::groupHeader) {
        m_organizer->toggleGroup(item->groupID);
        afterRefresh();
        return;
    }
    if (item->kind != MacSessionOrganizerItem::Kind::row) return;
    const QRect rect = visualRect(index);
    const QString key = item->key;
    // The status line goes away when clicked.
    if (MacSessionOrganizerDelegate::statusRect(index, rect).contains(pos)) {
        m_organizer->setRowStatus(key, std::nullopt);
        return;
    }
    // The workers disclosure: its header opens or closes, "Retry" loads again;
    // a click elsewhere in it opens nothing.
    if (const std::optional<QRectF> workers = m_delegate.workersRect(index, rect); workers && workers->contains(pos)) {
        using Part = SessionWorkersDisclosurePainter::Part;
        const std::optional<Part> part = SessionWorkersDisclosurePainter::hitTest(*m_delegate.workersInput(index), *workers, pos);
        if (part == Part::header) toggleWorkers(key);
        else if (part == Part::retry)
            if (const OrganizedSession* organized = m_organizer->organized(key))
                m_workers->retry({organized->session.machine.rawValue, organized->session.cli.rawValue,
                                  organized->session.sessionID});
        return;
    }
    // The access buttons sit under the menu column: they go first.
    if (const std::optional<QRectF> access = m_delegate.accessRect(index, rect)) {
        const MacSessionAccessButtons buttons = *MacSessionOrganizerDelegate::accessButtons(index);
        if (const auto button = buttons.hitTest(*access, pos)) {
            if (*button == MacSessionAccessButtons::Button::viewOnly) Q_EMIT accessViewOnlyRequested(buttons.target);
            else Q_EMIT accessKillRequested(buttons.target);
            return;
        }
    }
    const SessionRailRowLayout::Geometry& g = m_delegate.geometry(index, rect);
    const QRectF menu = g.menu.translated(SessionRailRowDelegate::contentRect(rect).topLeft());
    if (menu.contains(pos)) {
        Q_EMIT rowMenuRequested(key, viewport()->mapToGlobal(pos));
        return;
    }
    using Kind = CompactSessionRailRowPainter::Kind;
    if (const auto* piece = m_delegate.pieceAt(index, rect, pos)) {
        switch (piece->kind) {
        case Kind::restartNowButton:
        case Kind::resumeButton:
        case Kind::updateMark:
        case Kind::handoffMark: return; // the delegate acted
        default: break;
        }
    }
    // A row rebuilt from its archive snapshot is not in the catalog: no click-open.
    if (!item->inCatalog) return;
    Q_EMIT rowOpened(key);
}

void FleetSidebarList::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter or Space on the focused row opens it as a click does; on
    // a group header it opens or closes the group.
    const int key = event->key();
    const bool activates = (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
                           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const QModelIndex index = currentIndex();
    const MacSessionOrganizerItem* item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (activates && item) {
        event->accept();
        if (item->kind == MacSessionOrganizerItem::Kind::groupHeader) {
            m_organizer->toggleGroup(item->groupID);
            afterRefresh();
        } else if (item->kind == MacSessionOrganizerItem::Kind::row && item->inCatalog) {
            Q_EMIT rowOpened(item->key);
        }
        return;
    }
    QListView::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags FleetSidebarList::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // The selection is the open session: moving the keyboard focus through
    // the rows leaves it where it is.
    if (event && event->type() == QEvent::KeyPress) return QItemSelectionModel::NoUpdate;
    return QListView::selectionCommand(index, event);
}

void FleetSidebarList::contextMenuEvent(QContextMenuEvent* event)
{
    const QString key = keyAt(event->pos());
    if (key.isEmpty()) return;
    Q_EMIT rowContextMenuRequested(key, event->globalPos());
}

void FleetSidebarList::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!m_firstRowsLogged) {
        // The first paint with session rows on screen, once per list: the
        // moment the owner sees the rail (what start-up figures time).
        const qsizetype shown = visibleKeys().size();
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
    if (m_dropRow < rows().rowCount()) y = visualRect(rows().index(m_dropRow)).top();
    else if (rows().rowCount() > 0) y = visualRect(rows().index(rows().rowCount() - 1)).bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(QPointF(8, y), QPointF(viewport()->width() - 8, y));
}

} // namespace tolvane
