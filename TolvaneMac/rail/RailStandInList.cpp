/*
 * Fetches the fleet's sessions, organises them into model rows and keeps their animation and
 * relative times going while the list is on screen. A load ends in setSessions, which stores the
 * raw lists; reorganize projects them through the filter into the model, so a filter or sort
 * change needs no new fetch. The delegate's state is the shared ground: the ticker, the minute
 * task and the resize handler write the times, glows and width there. Motion flags must be brought
 * up to date before updateTicker, because hasMotion reads them to decide whether the timer runs.
 */
#include "TolvaneMac/rail/RailStandInList.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/cli/CLIBadgeView.h"
#include "TolvaneKit/components/rail/RailMarkPopover.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include <QtCore/QTimeZone>
#include <QtCore/QTimerEvent>
#include <QtWidgets/QScrollBar>

namespace tolvane {

RailStandInList::RailStandInList(AppContext& context, QWidget* parent)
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
    // Only the starting value: later sort changes arrive through sortModeChanged below.
    m_filter.sort = context.railSort().sortMode();

    AppContext* ctx = &context;
    // The colour is looked up on every paint, so nothing has to be told when it changes beyond a
    // repaint.
    m_delegate.setLogoPainter([ctx](QPainter& painter, const QRectF& rect, const QString& cli, ColorScheme scheme) {
        const CLIKind kind(cli);
        CLIBadgeView::paint(painter, rect, kind, ctx->brandColor(kind), scheme == ColorScheme::dark,
                            CLIIconBadge::artFor(kind));
    });
    // Seeds both times so that a paint before the first tick or minute refresh already has a valid
    // clock reading.
    m_delegate.state().now = context.clock().now();
    m_delegate.state().motion.wallMs = context.clock().now().toMSecsSinceEpoch();
    updateMotionFlags();

    connect(&m_delegate, &SessionRailRowDelegate::restartNowRequested, this, &RailStandInList::restartNowRequested);
    connect(&m_delegate, &SessionRailRowDelegate::resumeRequested, this, &RailStandInList::resumeRequested);
    connect(&m_delegate, &SessionRailRowDelegate::updateMarkPressed, this, &RailStandInList::showUpdatePopover);
    connect(&m_delegate, &SessionRailRowDelegate::handoffMarkPressed, this, &RailStandInList::showHandoffPopover);
    // Goes through setFilter, whose equality check drops a signal that repeats the current mode.
    connect(&context.railSort(), &RailSortSettings::sortModeChanged, this, [this](RailSortMode mode) {
        SessionOrganizerFilter next = m_filter;
        next.sort = mode;
        setFilter(next);
    });
    // The manual pin setting is not part of the filter, so setFilter would see no difference; the
    // rows are organised again directly.
    connect(&context.railSort(), &RailSortSettings::pinnedManualChanged, this, [this] { reorganize(false); });
    // The ticker may stop here and tick repaints only what moves, so the whole viewport is
    // repainted once to show the new state.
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

RailStandInList::~RailStandInList() = default;

// A hidden list counts as inactive even while the gate is open, which is why the show and hide
// handlers call this as well as the two settings signals.
void RailStandInList::updateMotionFlags()
{
    auto& motion = m_delegate.state().motion;
    motion.active = m_context.animationGate().isActive() && isVisible();
    motion.reduceMotion = m_context.platform().reduceMotion->enabled();
}

// Everything is gathered in locals and handed over in one step at the end, so a failed search or a
// cancel at any wait leaves the shown rows untouched. The organisation and continuity reads are
// optional: their errors are swallowed and an empty list stands in.
QCoro::Task<void> RailStandInList::load(CancellationToken token)
{
    const APIClient api = m_context.api();
    auto search = api.get<FleetSessionSearchResponse>(Endpoint::homeSessionSearch(), token);
    FleetSessionSearchResponse answer = co_await std::move(search);
    token.throwIfCancelled();
    QList<SessionOrganizationEntry> entries;
    try {
        const LaunchService launch(api);
        auto organization = launch.fetchSessionOrganization(token);
        const SessionOrganizationResponse read = co_await std::move(organization);
        // An answer without entries counts as an empty organisation.
        if (read.entries) entries = *read.entries;
    } catch (const CancelledError&) {
        // Cancellation must pass through ahead of the catch-all, or a cancelled load would look
        // like a server without this part and carry on.
        throw;
    } catch (...) {
    }
    token.throwIfCancelled();
    QList<ContinuitySessionState> continuity;
    try {
        auto status = api.get<ContinuityStatusSessions>(Endpoint::continuityStatus(), token);
        const ContinuityStatusSessions read = co_await std::move(status);
        continuity = read.sessions;
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
    }
    token.throwIfCancelled();
    setSessions(std::move(answer.sessions), std::move(entries), std::move(continuity));
    // Sent after the rows are in the model, so a listener can read them at once.
    Q_EMIT loaded();
}

void RailStandInList::startLoad()
{
    OwnedTask::start(this, QStringLiteral("rail list load"), [this](CancellationToken token) { return load(token); });
}

// Replaces the whole set, nothing is merged with the previous one. Continuity states are keyed for
// the lookup in reorganize; if two share a key, the later one wins.
void RailStandInList::setSessions(QList<FleetSearchSession> rows, QList<SessionOrganizationEntry> entries,
                                  QList<ContinuitySessionState> continuity)
{
    m_sessions = std::move(rows);
    m_entries = std::move(entries);
    m_continuity.clear();
    for (const ContinuitySessionState& state : continuity) m_continuity.insert(state.key(), state);
    reorganize(true);
}

void RailStandInList::setFilter(const SessionOrganizerFilter& filter)
{
    if (filter == m_filter) return;
    m_filter = filter;
    reorganize(false);
}

// Rebuilds the model from the stored lists. The order of the projection's visible sessions becomes
// the row order. A session whose machine is not in the registry gets no name or icon, and one
// without a continuity state gets none, rather than being dropped.
void RailStandInList::reorganize(bool reload)
{
    const QStringList pinnedOrder = SessionOrganizationEntries::pinnedOrder(m_entries);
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
    const QSet<QString> changed = m_model.setRows(std::move(entries));
    // Forgetting the earlier set makes all rows now on screen count as newly appeared for the glow
    // phases.
    m_visible.clear();
    noteVisibleRows();
    // Rows that differ only because the filter or sort moved them do not glow.
    if (reload && !changed.isEmpty()) {
        m_glows.setRecent(changed, visibleKeys(), m_context.clock().uptimeMs());
        // Ties the delayed reset to this reload. If reload 1 is followed by reload 2 one second
        // later, the first task wakes, finds generation 2 instead of 1 and leaves the newer glows
        // alone; the second task clears them.
        const quint64 generation = ++m_glowGeneration;
        Clock* clock = &m_context.clock();
        OwnedTask::start(this, QStringLiteral("rail glow reset"), [this, clock, generation](CancellationToken token) -> QCoro::Task<void> {
            // The timing constant is in seconds, the clock sleeps in milliseconds.
            co_await clock->sleepFor(qint64(SessionRowGlowTiming::visible * 1000), token);
            token.throwIfCancelled();
            if (generation == m_glowGeneration) m_glows.setRecent({}, visibleKeys(), clock->uptimeMs());
        });
    }
    updateTicker();
}

// Walks the rows from the top and stops at the first one below the viewport, which relies on rows
// being laid out in order. With a 400 px viewport (0 to 399) and 50 px rows scrolled by 60, row 0
// spans -60 to -11 and is skipped, row 1 (-10 to 39) is the first kept, row 9 (390 to 439) the
// last, and row 10 at 440 ends the loop.
QSet<QString> RailStandInList::visibleKeys() const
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

// Reports only rows that were not on screen at the last call: going from a, b, c to b, c, d
// reports d. Scrolling back reports a again, since the remembered set is replaced, not added to.
void RailStandInList::noteVisibleRows()
{
    if (!isVisible()) return;
    const QSet<QString> now = visibleKeys();
    QSet<QString> appeared = now;
    appeared.subtract(m_visible);
    m_visible = now;
    if (!appeared.isEmpty()) m_glows.appeared(appeared, m_context.clock().uptimeMs());
}

bool RailStandInList::hasMotion()
{
    // Glows are asked first because they need frames even while the motion flag is off.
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

// Can be called at any time. A running timer is left alone, since starting it again would restart
// its interval and delay the next frame.
void RailStandInList::updateTicker()
{
    const bool run = isVisible() && (hasMotion());
    if (run && !m_timer.isActive()) m_timer.start(frameIntervalMs, Qt::PreciseTimer, this);
    else if (!run && m_timer.isActive()) m_timer.stop();
}

// Times and flags are set first because the moving rectangles and glow opacities are worked out
// from them.
QRegion RailStandInList::tick()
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
        // A row that glowed in the last frame but not in this one is included too, so its final
        // glow is painted away.
        if (glows.contains(key) || state.glows.contains(key)) region += r;
        else
            for (const QRectF& moving : m_delegate.movingRects(index, r)) region += moving.toAlignedRect();
    }
    state.glows = glows;
    region &= area;
    if (!region.isEmpty()) viewport()->update(region);
    // Stops the timer when this frame was the last one with anything moving.
    updateTicker();
    return region;
}

void RailStandInList::timerEvent(QTimerEvent* event)
{
    // The base view runs timers of its own, so other ids must reach it.
    if (event->timerId() == m_timer.timerId()) tick();
    else QListView::timerEvent(event);
}

// Cancels the previous loop first so that only one runs. The current time is set at once, as the
// labels may be stale after the list was hidden.
void RailStandInList::startMinuteRefresh()
{
    if (m_minuteTask) m_minuteTask->cancel();
    Clock* clock = &m_context.clock();
    m_delegate.state().now = clock->now();
    m_minuteTask = OwnedTask::start(this, QStringLiteral("rail minute refresh"), [this, clock](CancellationToken token) -> QCoro::Task<void> {
        for (;;) {
            const qint64 ms = clock->now().toMSecsSinceEpoch();
            // Time left to the next whole minute: at 15,250 ms into a minute the wait is 44,750,
            // and exactly on a minute it is a full 60,000. Adding 60,000 before the second
            // remainder keeps the result in range for times before 1970, where the first remainder
            // is negative.
            const qint64 wait = 60'000 - ((ms % 60'000) + 60'000) % 60'000;
            co_await clock->sleepFor(wait, token);
            token.throwIfCancelled();
            m_delegate.state().now = clock->now();
            viewport()->update();
        }
    });
}

void RailStandInList::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    updateMotionFlags();
    startMinuteRefresh();
    // Before updateTicker, since rows that appear may bring glows that need the timer.
    noteVisibleRows();
    updateTicker();
}

void RailStandInList::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    if (m_minuteTask) m_minuteTask->cancel();
    m_minuteTask.reset();
    // Lets the next show treat its rows as newly appeared.
    m_visible.clear();
    updateMotionFlags();
    updateTicker();
}

void RailStandInList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The sidebar's width is the published rail width every row reads.
    const double railWidth = parentWidget() ? parentWidget()->width() : width();
    m_delegate.state().railWidth = railWidth;
    // Row heights follow the width; the layout asks the delegate again.
    scheduleDelayedItemsLayout();
    noteVisibleRows();
}

// The base call moves the contents first, so the row positions read afterwards are the new ones.
// Scrolling can bring a moving row in or take the last one out, hence the ticker check.
void RailStandInList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    noteVisibleRows();
    updateTicker();
}

// Off any row the index is invalid and its data converts to an empty string.
QString RailStandInList::keyAt(const QPoint& viewportPoint) const
{
    return indexAt(viewportPoint).data(SessionRailListModel::KeyRole).toString();
}

// Does nothing if the row or the mark is absent. Any mark other than the handoff one opens the
// update popover.
void RailStandInList::openMarkPopover(const QString& key, const QString& markID)
{
    const int row = m_model.indexOfKey(key);
    if (row < 0) return;
    const QModelIndex index = m_model.index(row);
    const QRect item = visualRect(index);
    const auto& g = m_delegate.geometry(index, item);
    const auto* piece = g.compact.find(markID);
    if (!piece) return;
    // The mark's rectangle is relative to the text block, which is relative to the row's content.
    // With content at (12, 40), text at (34, 6) and a mark at (50, 0), the anchor starts at (96,
    // 46) in the viewport.
    const QPointF at = SessionRailRowDelegate::contentRect(item).topLeft() + g.text.topLeft();
    const QRect anchor = piece->rect.translated(at).toAlignedRect();
    if (markID == QLatin1String("handoff-mark")) showHandoffPopover(key, anchor);
    else showUpdatePopover(key, anchor);
}

// A row without a continuity state returns before the open popover is closed, so that one stays.
// The anchor is in viewport coordinates and is mapped to the screen by its corner, keeping its
// size.
void RailStandInList::showUpdatePopover(const QString& key, const QRect& anchor)
{
    const int row = m_model.indexOfKey(key);
    if (row < 0) return;
    const CompactSessionRailRow& r = m_model.entries().at(row).row;
    if (!r.continuity) return;
    if (m_popover) m_popover->close();
    m_popover = RailMarkPopover::updateInfo(ContinuityRowPresentation::updateDetail(*r.continuity), this);
    m_popover->popUp(QRect(viewport()->mapToGlobal(anchor.topLeft()), anchor.size()));
}

// Works like the update popover, but needs handoff parts on the row, and passes a reference opened
// in the popover on as this list's own signal.
void RailStandInList::showHandoffPopover(const QString& key, const QRect& anchor)
{
    const int row = m_model.indexOfKey(key);
    if (row < 0) return;
    const CompactSessionRailRow& r = m_model.entries().at(row).row;
    const auto parts = r.handoffParts();
    if (!parts) return;
    if (m_popover) m_popover->close();
    m_popover = RailMarkPopover::handoffInfo(*parts, r.canOpenHandoffRef, this);
    connect(m_popover, &RailMarkPopover::refOpened, this, &RailStandInList::handoffRefOpened);
    m_popover->popUp(QRect(viewport()->mapToGlobal(anchor.topLeft()), anchor.size()));
}

} // namespace tolvane
