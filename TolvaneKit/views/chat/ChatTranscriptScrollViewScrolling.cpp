// Scrolling the transcript: the offset and the scroll bar kept in step,
// following or leaving the newest row (with the jump-to-latest button and its
// count), and centring a row with its highlight.

#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/views/chat/ChatJumpToLatestButton.h"
#include "TolvaneKit/views/chat/ChatTranscriptRowProvider.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace tolvane {

// Moves the view for the centring animation and for scrollToRow without animation. The policy sees
// the new offset before widgets are placed, and targets beyond either end are clamped.
void ChatTranscriptScrollView::setOffset(double offset)
{
    const double maxOffset = std::max(0.0, contentHeight() - viewport()->height());
    m_offset = std::clamp(offset, 0.0, maxOffset);
    sample(m_userScrolling);
    // Fixes the first row in view at the new offset. If placing measures new heights, relayout
    // holds that row still; if not, the anchor is dropped so that a later layout does not go back
    // to it.
    m_pendingAnchor = currentAnchor();
    placeWidgets();
    if (m_topsDirty) relayout();
    else m_pendingAnchor.reset();
    syncScrollBar();
}

void ChatTranscriptScrollView::syncScrollBar()
{
    // Changing the range or value can call scrollContentsBy, which would take the move for the
    // reader's. The bar holds whole numbers while m_offset keeps its fraction: 120.4 shows as 120.
    m_syncingBar = true;
    QScrollBar* bar = verticalScrollBar();
    const int viewportHeight = viewport()->height();
    bar->setPageStep(viewportHeight);
    bar->setRange(0, std::max(0, int(std::ceil(contentHeight() - viewportHeight))));
    bar->setValue(int(std::lround(m_offset)));
    m_syncingBar = false;
}

void ChatTranscriptScrollView::scrollContentsBy(int, int)
{
    if (m_syncingBar || m_inLayout) return;
    // A scroll bar move the view did not make itself is the reader's.
    m_offset = verticalScrollBar()->value();
    sample(true);
    // Same steps as in setOffset, but without writing to the bar, whose value is the source of the
    // offset here.
    m_pendingAnchor = currentAnchor();
    placeWidgets();
    if (m_topsDirty) relayout();
    else m_pendingAnchor.reset();
}

// Reports the geometry to the policy and carries its answer to the button, the signals and, if
// needed, a layout. It must run after m_offset has its new value.
void ChatTranscriptScrollView::sample(bool userInitiated)
{
    const ChatScrollPolicy::Geometry geometry{m_offset, contentHeight(), double(viewport()->height())};
    const bool repin = m_policy.observe(geometry, userInitiated);
    Q_EMIT contentHeightChanged(geometry.contentHeight);
    const bool shows = m_policy.showsJump();
    if (shows != m_showsJump) {
        // Remembered when the button appears, as the point from which new arrivals are counted, so
        // it has to be set before newArrivals is asked.
        if (shows) m_arrivalsWhenLeft = m_arrivals;
        m_showsJump = shows;
        m_jump->setCount(newArrivals());
        m_jump->setVisible(shows);
        positionJumpButton();
    }
    if (m_policy.followsLatest != m_reportedFollow) {
        // Stored before the signal, so a slot that leads back into sample does not cause the same
        // change to be told twice.
        m_reportedFollow = m_policy.followsLatest;
        Q_EMIT followChanged(m_reportedFollow);
    }
    if (repin && m_policy.viewportChanged && !m_inLayout) relayout();
}

void ChatTranscriptScrollView::positionJumpButton()
{
    const QSize size = m_jump->sizeHint();
    m_jump->resize(size);
    // Keeps 12 points from the right edge and from the dock. A button 36 high in a viewport of 600
    // with a dock of 80 gets y = 600 - 36 - 12 - 80 = 472. Raising it keeps it above row widgets
    // created later.
    m_jump->move(viewport()->width() - size.width() - 12, viewport()->height() - size.height() - 12 - m_dockInset);
    m_jump->raise();
}

// ---- Scrolling -------------------------------------------------------------

void ChatTranscriptScrollView::jumpToLatest()
{
    if (!m_shown || m_selectionMode) return;
    // Must stop before the layout, because relayout does not pin to the end while the animation
    // runs.
    if (m_centring) m_centring->stop();
    m_policy.jumpToLatest();
    relayout();
}

bool ChatTranscriptScrollView::scrollToRow(const QString& id, bool animated)
{
    const int index = int(m_ids.indexOf(id));
    if (index < 0) return false;
    m_policy.jumpToOlder();
    // Computed anew at each call, since rows measured on the way can move the target. Top 900,
    // height 100 and a viewport of 600 give 900 + 50 - 300 = 650. If the row is gone, the view
    // stays where it is.
    auto target = [this, id]() {
        const int i = int(m_ids.indexOf(id));
        if (i < 0) return m_offset;
        ensureTops();
        return m_tops[size_t(i)] + m_heights[size_t(i)] / 2.0 - viewport()->height() / 2.0;
    };
    if (m_centring) m_centring->stop();
    if (animated) {
        if (!m_centring) {
            m_centring = new QVariantAnimation(this);
            m_centring->setDuration(centringMs);
            m_centring->setEasingCurve(QEasingCurve::InOutQuad);
            connect(m_centring, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant& value) { setOffset(value.toDouble()); });
        }
        // The earlier connection still holds the row of the previous call and would jump there at
        // the end.
        disconnect(m_centring, &QVariantAnimation::finished, this, nullptr);
        connect(m_centring, &QVariantAnimation::finished, this, [this, target] { setOffset(target()); });
        m_centring->setStartValue(m_offset);
        m_centring->setEndValue(target());
        m_centring->start();
    } else {
        setOffset(target());
        setOffset(target()); // once more: rows measured by the first pass
    }
    m_highlighted = id;
    // A row without a widget yet gets its highlight from placeWidgets once it comes near the
    // viewport.
    if (QWidget* widget = m_live.value(id)) m_provider->setHighlighted(widget, true);
    Q_EMIT highlightedAnchorChanged(id);
    // Ends the wait of an earlier call, which could otherwise clear this highlight too soon when
    // the same row is chosen twice.
    m_highlightTask.cancel();
    m_highlightTask = CancellationToken();
    OwnedTask::start(
        this, QStringLiteral("anchor highlight"),
        [this, id, clock = QPointer<Clock>(m_clock)](CancellationToken token) -> QCoro::Task<void> {
            if (!clock) co_return;
            co_await clock->sleepFor(highlightMs, token);
            token.throwIfCancelled();
            if (m_highlighted != id) co_return;
            m_highlighted.reset();
            if (QWidget* widget = m_live.value(id)) m_provider->setHighlighted(widget, false);
            Q_EMIT highlightedAnchorChanged(QString());
        },
        m_highlightTask);
    return true;
}

} // namespace tolvane
