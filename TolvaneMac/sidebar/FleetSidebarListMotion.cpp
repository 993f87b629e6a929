// The rail list's motion: which rows are on screen (the glow of rows that
// appear or changed), the ticker that repaints only the rectangles whose next
// frame is due, the minute refresh of relative times, and holding still while
// hidden or in an inactive window.
#include "TolvaneMac/sidebar/FleetSidebarList.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"

#include <QtCore/QTimerEvent>

namespace tolvane {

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

} // namespace tolvane
