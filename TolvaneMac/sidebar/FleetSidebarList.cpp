#include "TolvaneMac/sidebar/FleetSidebarList.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/cli/CLIBadgeView.h"
#include "TolvaneKit/components/rail/RailMarkPopover.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include <QtCore/QTimeZone>
#include <QtCore/QTimerEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace tolvane {

FleetSidebarList::FleetSidebarList(AppContext& context, QWidget* parent)
    : QListView(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("rail-list"));
    setAccessibleName(QStringLiteral("Sessions"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setModel(&m_model);
    setItemDelegate(&m_delegate);
    m_filter.sort = context.railSort().sortMode();

    AppContext* ctx = &context;
    m_delegate.setLogoPainter([ctx](QPainter& painter, const QRectF& rect, const QString& cli, ColorScheme scheme) {
        const CLIKind kind(cli);
        CLIBadgeView::paint(painter, rect, kind, ctx->brandColor(kind), scheme == ColorScheme::dark,
                            CLIIconBadge::artFor(kind));
    });
    m_delegate.state().now = context.clock().now();
    m_delegate.state().motion.wallMs = context.clock().now().toMSecsSinceEpoch();
    updateMotionFlags();

    connect(&m_delegate, &SessionRailRowDelegate::restartNowRequested, this, &FleetSidebarList::restartNowRequested);
    connect(&m_delegate, &SessionRailRowDelegate::resumeRequested, this, &FleetSidebarList::resumeRequested);
    connect(&m_delegate, &SessionRailRowDelegate::updateMarkPressed, this, &FleetSidebarList::showUpdatePopover);
    connect(&m_delegate, &SessionRailRowDelegate::handoffMarkPressed, this, &FleetSidebarList::showHandoffPopover);
    connect(&context.railSort(), &RailSortSettings::sortModeChanged, this, [this](RailSortMode mode) {
        SessionOrganizerFilter next = m_filter;
        next.sort = mode;
        setFilter(next);
    });
    connect(&context.railSort(), &RailSortSettings::pinnedManualChanged, this, [this] { reorganize(); });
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
    motion.active = m_context.animationGate().isActive() && isVisible();
    motion.reduceMotion = m_context.platform().reduceMotion->enabled();
}

void FleetSidebarList::setSessions(QList<FleetSearchSession> rows, QList<SessionOrganizationEntry> entries,
                                   std::optional<QStringList> pinnedOrder)
{
    m_sessions = std::move(rows);
    m_entries = std::move(entries);
    m_pinnedOrder = std::move(pinnedOrder);
    reorganize();
}

void FleetSidebarList::setContinuity(QList<ContinuitySessionState> continuity)
{
    QHash<QString, ContinuitySessionState> next;
    for (const ContinuitySessionState& state : continuity) next.insert(state.key(), state);
    if (next == m_continuity) return;
    m_continuity = std::move(next);
    reorganize();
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
    reorganize();
}

void FleetSidebarList::reorganize()
{
    const QStringList pinnedOrder = m_pinnedOrder ? *m_pinnedOrder : SessionOrganizationEntries::pinnedOrder(m_entries);
    const SessionOrganizerProjection projection =
        m_cache.resolveProjection(m_sessions, m_entries, m_filter, pinnedOrder, m_context.railSort().pinnedManual(),
                                  m_context.clock().now(), QTimeZone::systemTimeZone());
    SessionRailListModel::Entries entries;
    entries.reserve(projection.visible.size());
    for (const OrganizedSession& session : projection.visible) {
        const std::optional<MachineRow> machine = MachineRegistrySnapshot::row(session.session.machine);
        std::optional<QString> name;
        std::optional<QString> icon;
        if (machine) {
            name = machine->name;
            icon = machine->icon;
        }
        const QString key = session.id();
        const auto continuity = m_continuity.constFind(key);
        entries.append({key, session.session.cli.rawValue,
                        SessionRailListModel::rowFor(session,
                                                     continuity == m_continuity.constEnd()
                                                         ? std::nullopt
                                                         : std::optional<ContinuitySessionState>(*continuity),
                                                     name, icon, projection.lookup.get())});
    }
    m_model.setRows(std::move(entries));
    m_visible.clear();
    noteVisibleRows();
    if (m_selectedKey) {
        const int row = m_model.indexOfKey(*m_selectedKey);
        if (row >= 0) selectionModel()->setCurrentIndex(m_model.index(row), QItemSelectionModel::ClearAndSelect);
        else selectionModel()->clearSelection();
    }
    updateSelectedVisible();
    Q_EMIT rowsShown();
    updateTicker();
}

QSet<QString> FleetSidebarList::visibleKeys() const
{
    QSet<QString> keys;
    const QRect area = viewport()->rect();
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const QModelIndex index = m_model.index(row);
        const QRect r = visualRect(index);
        if (r.bottom() < area.top()) continue;
        if (r.top() > area.bottom()) break;
        keys.insert(index.data(SessionRailListModel::KeyRole).toString());
    }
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

bool FleetSidebarList::hasMotion()
{
    if (!m_glows.glowing(m_context.clock().uptimeMs()).isEmpty()) return true;
    if (!m_delegate.state().motion.active) return false;
    const QRect area = viewport()->rect();
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const QModelIndex index = m_model.index(row);
        const QRect r = visualRect(index);
        if (r.bottom() < area.top()) continue;
        if (r.top() > area.bottom()) break;
        if (!m_delegate.movingRects(index, r).isEmpty()) return true;
    }
    return false;
}

void FleetSidebarList::updateTicker()
{
    const bool run = isVisible() && (hasMotion());
    if (run && !m_timer.isActive()) m_timer.start(frameIntervalMs, Qt::PreciseTimer, this);
    else if (!run && m_timer.isActive()) m_timer.stop();
}

QRegion FleetSidebarList::tick()
{
    auto& state = m_delegate.state();
    state.motion.wallMs = m_context.clock().now().toMSecsSinceEpoch();
    updateMotionFlags();
    const qint64 uptime = m_context.clock().uptimeMs();
    QHash<QString, double> glows;
    for (const QString& key : m_glows.glowing(uptime)) glows.insert(key, m_glows.opacity(key, uptime));
    QRegion region;
    const QRect area = viewport()->rect();
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const QModelIndex index = m_model.index(row);
        const QRect r = visualRect(index);
        if (r.bottom() < area.top()) continue;
        if (r.top() > area.bottom()) break;
        const QString key = index.data(SessionRailListModel::KeyRole).toString();
        if (glows.contains(key) || state.glows.contains(key)) region += r;
        else
            for (const QRectF& moving : m_delegate.movingRects(index, r)) region += moving.toAlignedRect();
    }
    state.glows = glows;
    region &= area;
    if (!region.isEmpty()) viewport()->update(region);
    updateTicker();
    return region;
}

void FleetSidebarList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId()) tick();
    else QListView::timerEvent(event);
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

void FleetSidebarList::openMarkPopover(const QString& key, const QString& markID)
{
    const int row = m_model.indexOfKey(key);
    if (row < 0) return;
    const QModelIndex index = m_model.index(row);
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
    const int row = m_model.indexOfKey(key);
    if (row < 0) return;
    const CompactSessionRailRow& r = m_model.entries().at(row).row;
    if (!r.continuity) return;
    if (m_popover) m_popover->close();
    m_popover = RailMarkPopover::updateInfo(ContinuityRowPresentation::updateDetail(*r.continuity), this);
    m_popover->popUp(QRect(viewport()->mapToGlobal(anchor.topLeft()), anchor.size()));
}

void FleetSidebarList::showHandoffPopover(const QString& key, const QRect& anchor)
{
    const int row = m_model.indexOfKey(key);
    if (row < 0) return;
    const CompactSessionRailRow& r = m_model.entries().at(row).row;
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
    const int row = key ? m_model.indexOfKey(*key) : -1;
    if (row >= 0) {
        selectionModel()->setCurrentIndex(m_model.index(row), QItemSelectionModel::ClearAndSelect);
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
    const int row = m_model.indexOfKey(*m_selectedKey);
    if (row < 0) return false;
    return visualRect(m_model.index(row)).intersects(viewport()->rect());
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
    const int row = m_model.indexOfKey(key);
    if (row < 0) return;
    scrollTo(m_model.index(row), QAbstractItemView::PositionAtCenter);
    updateSelectedVisible();
}

bool FleetSidebarList::isPinnedRow(const QString& key) const
{
    const int row = m_model.indexOfKey(key);
    return row >= 0 && m_model.entries().at(row).row.isPinned;
}

QList<SessionTagIdentity> FleetSidebarList::visiblePinned() const
{
    QList<SessionTagIdentity> out;
    for (const SessionRailListModel::Entry& entry : m_model.entries()) {
        if (!entry.row.isPinned) continue;
        const QStringList parts = entry.key.split(QLatin1Char('|'));
        if (parts.size() != 3) continue;
        out.append(SessionTagIdentity{parts.at(0), parts.at(1), parts.at(2)});
    }
    return out;
}

void FleetSidebarList::dropPinned(const QString& key, const QString& beforeKey)
{
    if (!isPinnedRow(key) || key == beforeKey) return;
    QList<SessionTagIdentity> order = visiblePinned();
    const auto at = [&order](const QString& k) {
        for (qsizetype i = 0; i < order.size(); ++i)
            if (order.at(i).rowKey() == k) return i;
        return qsizetype(-1);
    };
    const qsizetype from = at(key);
    if (from < 0) return;
    const SessionTagIdentity moved = order.takeAt(from);
    const qsizetype to = beforeKey.isEmpty() ? -1 : at(beforeKey);
    if (to < 0) order.append(moved);
    else order.insert(to, moved);
    if (order == visiblePinned()) return;
    Q_EMIT pinnedOrderChanged(order);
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
    if (!m_pressKey.isEmpty() && (event->buttons() & Qt::LeftButton)) {
        const QPoint pos = event->position().toPoint();
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) m_dragging = true;
        if (m_dragging) {
            // The drop lands before the pinned row under the pointer (its lower
            // half: after it); -1 past the last pinned row.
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
            if (drop < m_model.rowCount()) {
                const QString k = m_model.entries().at(drop).key;
                if (isPinnedRow(k)) before = k;
            }
            dropPinned(key, before);
        }
        return;
    }
    m_pressKey.clear();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid()) return;
    const QRect item = visualRect(index);
    const QString key = index.data(SessionRailListModel::KeyRole).toString();
    const SessionRailRowLayout::Geometry& g = m_delegate.geometry(index, item);
    const QRectF menu = g.menu.translated(SessionRailRowDelegate::contentRect(item).topLeft());
    if (menu.contains(pos)) {
        Q_EMIT rowMenuRequested(key, viewport()->mapToGlobal(pos));
        return;
    }
    using Kind = CompactSessionRailRowPainter::Kind;
    if (const auto* piece = m_delegate.pieceAt(index, item, pos)) {
        switch (piece->kind) {
        case Kind::restartNowButton:
        case Kind::resumeButton:
        case Kind::updateMark:
        case Kind::handoffMark: return; // the delegate acted
        default: break;
        }
    }
    Q_EMIT rowOpened(key);
}

void FleetSidebarList::contextMenuEvent(QContextMenuEvent* event)
{
    const QString key = keyAt(event->pos());
    if (key.isEmpty()) return;
    Q_EMIT rowMenuRequested(key, event->globalPos());
}

void FleetSidebarList::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!m_dragging || m_dropRow < 0) return;
    int y = 0;
    if (m_dropRow < m_model.rowCount()) y = visualRect(m_model.index(m_dropRow)).top();
    else if (m_model.rowCount() > 0) y = visualRect(m_model.index(m_model.rowCount() - 1)).bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(QPointF(8, y), QPointF(viewport()->width() - 8, y));
}

} // namespace tolvane
