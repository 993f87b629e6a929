/*
 * Turns measured dock and editor row heights into the values a chat layout reads, damping the
 * feedback between measuring and laying out. Reports are remembered first and applied only while
 * the tab is active. Applying one signals a change if the whole height moved and may start a
 * delayed refresh of the editor's available height, with at most one refresh pending. In the
 * expanded size the getters compute from the container's height instead of the measured values.
 */
#include "TolvaneKit/stores/chat/ChatDockLayoutState.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/chat/ChatDockGeometry.h"

#include <QtCore/QPointer>

namespace tolvane {

ChatDockLayoutState::ChatDockLayoutState(Clock* clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
{
}

void ChatDockLayoutState::reportDock(double height, double chat)
{
    m_latestDock = height;
    if (m_tabActive) applyDock(height, chat);
}

void ChatDockLayoutState::reportEditorRow(double height, double chat)
{
    m_latestRow = height;
    if (m_tabActive) applyRow(height, chat);
}

// Not gated by the active tab and starts no refresh; the rounded value is what gets stored.
void ChatDockLayoutState::reportReserved(double height)
{
    const long long w = ChatDockGeometry::whole(height);
    if (w == ChatDockGeometry::whole(m_reserved)) return;
    m_reserved = double(w);
    Q_EMIT changed();
}

void ChatDockLayoutState::setComposerSize(ComposerSize size)
{
    if (size == m_composerSize) return;
    m_composerSize = size;
    Q_EMIT changed();
}

void ChatDockLayoutState::setTabActive(bool active, double chat)
{
    if (active == m_tabActive) return;
    m_tabActive = active;
    if (!active) return;
    // Dock before row: the row's refresh cancels the one the dock started, and the survivor reads
    // the new dock height when it wakes while carrying the row height with it.
    if (m_latestDock) applyDock(*m_latestDock, chat);
    if (m_latestRow) applyRow(*m_latestRow, chat);
}

double ChatDockLayoutState::layoutDock(double containerHeight) const
{
    return m_composerSize == ComposerSize::expanded ? ChatDockGeometry::dockLimit(containerHeight) : m_dockHeight;
}

double ChatDockLayoutState::contentInset(double containerHeight) const
{
    return ChatDockGeometry::inset(layoutDock(containerHeight));
}

double ChatDockLayoutState::dockEditorAvailable(double containerHeight) const
{
    return m_composerSize == ComposerSize::expanded ? ChatDockGeometry::expandedCard(containerHeight, m_reserved)
                                                    : m_stableEditorAvailable;
}

void ChatDockLayoutState::applyDock(double height, double chat)
{
    const long long w = ChatDockGeometry::whole(height);
    // `m_lastWhole` is empty until the first report, so even a first height of 0 is applied. The
    // early return also skips the refresh, so a repeated height does not postpone a pending one.
    if (m_lastWhole && *m_lastWhole == w) return;
    m_lastWhole = w;
    m_dockHeight = height;
    Q_EMIT changed();
    refreshAvailable(chat, std::nullopt);
}

void ChatDockLayoutState::applyRow(double height, double chat)
{
    if (ChatDockGeometry::whole(height) != ChatDockGeometry::whole(m_editorRowHeight)) {
        m_editorRowHeight = height;
        Q_EMIT changed();
    }
    // Runs even when the whole row height is unchanged, unlike in `applyDock`, so the refresh gets
    // the exact new height and the current `chat`.
    refreshAvailable(chat, height);
}

// Restarts the delay on each call. If dock 120 and then row 40 arrive within one delay, the first
// task is cancelled and a single refresh computes with d = 120 and r = 40. Without a `row`, the
// stored row height is read after the wait.
void ChatDockLayoutState::refreshAvailable(double chat, std::optional<double> row)
{
    m_task.cancel();
    QPointer<ChatDockLayoutState> self(this);
    Clock* clock = m_clock;
    m_task = OwnedTask::start(this, QStringLiteral("dock editor height"),
                              [self, clock, chat, row](CancellationToken token) -> QCoro::Task<void> {
                                  try {
                                      co_await clock->sleepFor(ChatDockGeometry::refreshDelayMs, token);
                                  } catch (const CancelledError&) {
                                  }
                                  // The swallowed cancellation is handled here, together with an
                                  // object destroyed during the wait; no member may be touched
                                  // before this check.
                                  if (token.isCancelled() || !self) co_return;
                                  const double d = self->m_dockHeight;
                                  const double r = row.value_or(self->m_editorRowHeight);
                                  const double candidate = ChatDockGeometry::editorCandidate(chat, d, r);
                                  // Counts completed refreshes, including those whose candidate is
                                  // too close to replace the stored height.
                                  ++self->m_refreshes;
                                  if (ChatDockGeometry::replaces(self->m_stableEditorAvailable, candidate)) {
                                      self->m_stableEditorAvailable = candidate;
                                      Q_EMIT self->changed();
                                  }
                              });
}

} // namespace tolvane
