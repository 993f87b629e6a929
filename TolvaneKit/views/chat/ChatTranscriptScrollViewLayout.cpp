// The transcript's geometry: row tops from the height cache, the anchor that
// stays in place, laying out and placing the widgets of the rows near the
// viewport (bound, measured and recycled per kind), and measuring estimated
// rows in idle slices.

#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"

#include "TolvaneKit/views/chat/ChatTranscriptRowProvider.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QLayout>

#include <algorithm>
#include <cmath>

namespace tolvane {

// ---- Geometry --------------------------------------------------------------

int ChatTranscriptScrollView::contentWidth() const
{
    // Leaves 12 points free on both sides, so a viewport 400 wide gives rows of 376. The floor of
    // 1 keeps the width positive when the viewport is narrower than the two margins.
    return std::max(1, viewport()->width() - 2 * horizontalPadding);
}

// Turns the row heights into running tops. With a padding of 12 and heights 40, 60 and 20 the tops
// are 12, 62 and 132. A changed row count is noticed by the sizes, but a changed height is not, so
// code that writes a height must also set m_topsDirty.
void ChatTranscriptScrollView::ensureTops() const
{
    if (!m_topsDirty && m_tops.size() == m_heights.size()) return;
    m_tops.resize(m_heights.size());
    double y = m_verticalPadding;
    for (size_t i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = y;
        y += m_heights[i] + rowSpacing;
    }
    m_topsDirty = false;
}

double ChatTranscriptScrollView::contentHeight() const
{
    ensureTops();
    double rows = 0;
    // The spacing after the last row counts too: heights 40, 60 and 20 give 132 + 20 - 12 + 10 =
    // 150. With a padding of 12 and no dock the content is then 12 + 150 + 12 + 1 = 175 high.
    if (!m_heights.empty()) rows = m_tops.back() + m_heights.back() - m_verticalPadding + rowSpacing;
    // Rows, padding above and below, and the bottom anchor clearing the dock.
    return m_verticalPadding + rows + m_verticalPadding + m_dockInset + 1;
}

double ChatTranscriptScrollView::distanceFromBottom() const
{
    return std::max(0.0, contentHeight() - viewport()->height() - m_offset);
}

// Finds the last row whose top is at or above y, by binary search. With tops 12, 62 and 132, y =
// 70 gives row 1, and y = 5 lies above them all and is clamped to row 0. A y in the gap between
// two rows gives the upper one. The result is -1 for an empty transcript.
int ChatTranscriptScrollView::rowAtY(double y) const
{
    ensureTops();
    if (m_tops.empty()) return -1;
    auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    int index = int(it - m_tops.begin()) - 1;
    return std::clamp(index, 0, int(m_tops.size()) - 1);
}

double ChatTranscriptScrollView::rowTop(const QString& id)
{
    const int index = int(m_ids.indexOf(id));
    if (index < 0) return -1;
    ensureTops();
    return m_tops[size_t(index)];
}

int ChatTranscriptScrollView::rowHeight(const QString& id)
{
    const int index = int(m_ids.indexOf(id));
    return index < 0 ? -1 : m_heights[size_t(index)];
}

int ChatTranscriptScrollView::unmeasuredCount() const
{
    return int(std::count(m_measured.begin(), m_measured.end(), char(0)));
}

std::optional<ChatTranscriptScrollView::Anchor> ChatTranscriptScrollView::currentAnchor()
{
    if (m_ids.isEmpty()) return std::nullopt;
    ensureTops();
    // The first row whose bottom lies below the viewport's top edge.
    int index = rowAtY(m_offset);
    if (index < 0) return std::nullopt;
    // The offset may lie in the gap under the found row. With tops 12 and 62 and a first height of
    // 40, offset 55 is past the bottom at 52, so row 1 becomes the anchor with screenY 7.
    if (m_tops[size_t(index)] + m_heights[size_t(index)] <= m_offset && index + 1 < m_ids.size()) ++index;
    return Anchor{m_ids[index], m_tops[size_t(index)] - m_offset};
}

int ChatTranscriptScrollView::measure(QWidget* widget, int width) const
{
    // Applies pending layout changes first, so that the height belongs to the content just bound.
    // Widgets whose height does not depend on the width fall back to their size hint, and the
    // result is at least 1.
    if (QLayout* layout = widget->layout()) layout->activate();
    int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    if (height < 0) height = widget->sizeHint().height();
    return std::max(1, height);
}

// Settles the offset, places the widgets and repeats while measuring changes heights. During a
// hold it just notes that a layout is due, which the destructor of the last LayoutHold then runs.
void ChatTranscriptScrollView::relayout()
{
    if (m_layoutHolds > 0) {
        m_layoutHeld = true;
        return;
    }
    if (m_inLayout) return;
    m_inLayout = true;
    const int width = contentWidth();
    // Heights measured at another width are estimates again, but their values stay in the cache
    // until the rows are measured anew. Clearing the bound versions makes the shown rows bind
    // again as well.
    if (width != m_measuredWidth) {
        if (m_measuredWidth > 0) std::fill(m_measured.begin(), m_measured.end(), char(0));
        m_measuredWidth = width;
        m_boundVersion.clear();
        scheduleRefine();
    }
    // A waiting anchor goes first because it was taken before heights or rows changed;
    // currentAnchor would already see the new tops. It is used up here so that it cannot steer a
    // later layout.
    const std::optional<Anchor> anchor = m_pendingAnchor ? m_pendingAnchor : currentAnchor();
    m_pendingAnchor.reset();
    // Measuring the rows near the viewport can move the tops the offset was computed from. If the
    // anchor row has top 500 and screenY -20, the offset is 520; when a row above it then measures
    // 30 taller, the next pass finds top 530 and sets 550, and the row stays put on screen.
    for (int pass = 0; pass < 3; ++pass) {
        ensureTops();
        const double viewportHeight = viewport()->height();
        const double maxOffset = std::max(0.0, contentHeight() - viewportHeight);
        // Following pins the view to the end and passes over the anchor. A text selection or a
        // running centring animation suspends that, since pinning would pull the view away from
        // what the reader looks at.
        if (m_policy.followsLatest && !m_selectionMode && !(m_centring && m_centring->state() == QAbstractAnimation::Running)) {
            m_offset = maxOffset;
        } else if (anchor) {
            const int index = int(m_ids.indexOf(anchor->id));
            if (index >= 0) m_offset = m_tops[size_t(index)] - anchor->screenY;
        }
        // Also covers an anchor row that is no longer in the list: the old offset stays, limited
        // to the new content height.
        m_offset = std::clamp(m_offset, 0.0, maxOffset);
        const bool before = m_topsDirty;
        placeWidgets(pass == 2);
        if (!m_topsDirty && !before) break;
    }
    // The bar is moved while m_inLayout is still set, and sample runs after it is cleared, because
    // sample may itself ask for a layout.
    syncScrollBar();
    m_inLayout = false;
    sample(false);
}

void ChatTranscriptScrollView::layoutNow()
{
    relayout();
}

ChatTranscriptScrollView::LayoutHold::LayoutHold(ChatTranscriptScrollView* view)
    : m_view(view)
{
    if (m_view) ++m_view->m_layoutHolds;
}

ChatTranscriptScrollView::LayoutHold::~LayoutHold()
{
    // The count must go down even when no layout is due, so the decrement comes before the
    // m_layoutHeld test. Holds can nest; the one that brings the count to zero lays out. The view
    // may have been deleted during the hold, which the QPointer shows.
    if (!m_view || --m_view->m_layoutHolds > 0 || !m_view->m_layoutHeld) return;
    m_view->m_layoutHeld = false;
    m_view->relayout();
}

// The old height stays in the cache until placeWidgets measures the row, so the anchor is still
// computed from the positions on screen. The bound version is kept, so a shown row is measured
// without being bound again.
void ChatTranscriptScrollView::remeasure(const QString& id)
{
    const int index = int(m_ids.indexOf(id));
    if (index < 0) return;
    m_measured[size_t(index)] = 0;
    m_topsDirty = true;
    relayout();
}

// Returns a row's widget to the pool of its kind, still a child of its parent but hidden.
// Forgetting the bound version makes the row bind again when it next gets a widget, and the
// highlight is taken off so that it does not turn up on another row.
void ChatTranscriptScrollView::release(const QString& id)
{
    QWidget* widget = m_live.take(id);
    if (!widget) return;
    m_boundVersion.remove(id);
    if (m_highlighted == id) m_provider->setHighlighted(widget, false);
    widget->hide();
    m_pool[m_kindOfWidget.value(widget)].append(widget);
}

// Works in two steps: first the widgets are assigned, bound and measured, then they are moved.
// With a viewport of 800 at offset 1000, rows between 600 and 2200 get widgets. If a height
// changed, m_topsDirty is left set, which tells the caller that another layout must follow.
void ChatTranscriptScrollView::placeWidgets(bool lastPass)
{
    if (!m_model) return;
    ensureTops();
    const int width = contentWidth();
    const double viewportHeight = viewport()->height();
    const double overscan = viewportHeight / 2;
    const double top = m_offset - overscan;
    const double bottom = m_offset + viewportHeight + overscan;

    QSet<QString> wanted;
    int first = rowAtY(std::max(0.0, top));
    bool heightsChanged = false;
    if (first >= 0) {
        for (int i = first; i < m_ids.size() && m_tops[size_t(i)] < bottom; ++i) {
            if (m_tops[size_t(i)] + m_heights[size_t(i)] < top) continue;
            wanted.insert(m_ids[i]);
        }
    }
    // Rows that left the range give their widgets back before new rows look for one, so scrolling
    // reuses them instead of creating more. The keys are copied because release removes entries
    // from m_live.
    const QStringList liveIDs = m_live.keys();
    for (const QString& id : liveIDs)
        if (!wanted.contains(id)) release(id);

    if (first >= 0) {
        for (int i = first; i < m_ids.size() && m_tops[size_t(i)] < bottom; ++i) {
            const QString& id = m_ids[i];
            if (!wanted.contains(id)) continue;
            const QModelIndex index = m_model->index(i, 0);
            const int kind = m_provider->kindOf(index);
            QWidget* widget = m_live.value(id);
            if (widget && m_kindOfWidget.value(widget) != kind) {
                // The row changed kind under the same id: a widget of its new kind shows it.
                release(id);
                widget = nullptr;
            }
            if (!widget) {
                QList<QWidget*>& pool = m_pool[kind];
                if (!pool.isEmpty()) {
                    widget = pool.takeLast();
                } else {
                    widget = m_provider->create(kind, viewport());
                    m_kindOfWidget.insert(widget, kind);
                    ++m_created;
                }
                m_live.insert(id, widget);
            }
            const auto bound = m_boundVersion.constFind(id);
            if (bound == m_boundVersion.constEnd() || *bound != m_versions[size_t(i)] || !m_measured[size_t(i)]) {
                // A row that is merely unmeasured, as after remeasure, keeps its content and skips
                // the bind.
                if (bound == m_boundVersion.constEnd() || *bound != m_versions[size_t(i)]) m_provider->bind(widget, index);
                m_boundVersion.insert(id, m_versions[size_t(i)]);
                // The width has to be set before measuring, since wrapped text takes its height
                // from it.
                widget->resize(width, widget->height());
                const int height = measure(widget, width);
                m_measured[size_t(i)] = 1;
                if (height != m_heights[size_t(i)]) {
                    m_heights[size_t(i)] = height;
                    heightsChanged = true;
                }
            }
            m_provider->setHighlighted(widget, m_highlighted == id);
        }
    }
    if (heightsChanged) {
        m_topsDirty = true; // tell relayout to re-anchor once more
        // Placed by the pass after the re-anchoring: placing the rows here,
        // at the offset of the estimates, would move every row twice.
        if (!lastPass) return;
        ensureTops();
        m_topsDirty = true;
    }
    ensureTops();
    const int end = first < 0 ? 0 : int(m_ids.size());
    auto placed = [&](int i) {
        return QRect(horizontalPadding, int(std::lround(m_tops[size_t(i)] - m_offset)), width, m_heights[size_t(i)]);
    };
    // When every shown row keeps its size and moves by one distance (the
    // reader scrolled, or a new row arrived while following), the viewport
    // scrolls its pixels with its children: only what comes into view is
    // painted again, not every row.
    std::optional<int> shift;
    bool oneShift = first >= 0;
    // Widgets that are still hidden are passed over: they have just come into view and have no
    // earlier position to compare. If the offset goes from 100 to 130, a shown row at y 50 has its
    // target at 20, and the shared shift is -30.
    for (int i = std::max(first, 0); oneShift && i < end && m_tops[size_t(i)] < bottom + overscan; ++i) {
        QWidget* widget = m_live.value(m_ids[i]);
        if (!widget || !widget->isVisible()) continue;
        const QRect now = widget->geometry();
        const QRect target = placed(i);
        if (now.size() != target.size() || now.x() != target.x()) oneShift = false;
        else if (!shift) shift = target.y() - now.y();
        else if (*shift != target.y() - now.y()) oneShift = false;
    }
    if (oneShift && shift && *shift != 0 && viewport()->isVisible()) {
        viewport()->scroll(0, *shift); // moves every child of the viewport
        // The button was moved along with the rows and has to go back to its corner.
        positionJumpButton();
    }
    for (int i = std::max(first, 0); first >= 0 && i < end && m_tops[size_t(i)] < bottom + overscan; ++i) {
        QWidget* widget = m_live.value(m_ids[i]);
        if (!widget) continue;
        // Rows already moved by the scroll are at their target here, so this mainly places the
        // ones that came into view.
        widget->setGeometry(placed(i));
        if (!widget->isVisible()) widget->show();
    }
    if (heightsChanged) m_topsDirty = true;
}

// ---- Refinement ------------------------------------------------------------

void ChatTranscriptScrollView::scheduleRefine()
{
    if (!m_refineTimer->isActive() && m_model) m_refineTimer->start();
}

// Measures estimated rows until the budget is spent and then lays out once for all the changed
// heights. The time is checked before a row, not during it, so a slow row can run over the budget.
bool ChatTranscriptScrollView::refineSlice(qint64 budgetMs)
{
    if (!m_model || m_ids.isEmpty()) return false;
    QElapsedTimer timer;
    timer.start();
    const int width = contentWidth();
    bool changed = false;
    std::optional<Anchor> anchor;
    bool remaining = false;
    // Newest rows first: the transcript is laid out from its end.
    for (int i = int(m_ids.size()) - 1; i >= 0; --i) {
        if (m_measured[size_t(i)]) continue;
        if (timer.elapsed() >= budgetMs) {
            remaining = true;
            break;
        }
        const QModelIndex index = m_model->index(i, 0);
        const int kind = m_provider->kindOf(index);
        // One hidden widget per kind does the measuring and is bound anew for each row. It belongs
        // to the view and not to the viewport, so it stays out of m_live and the pool.
        QWidget*& measurer = m_measurers[kind];
        if (!measurer) {
            measurer = m_provider->create(kind, this);
            measurer->hide();
            measurer->setAttribute(Qt::WA_DontShowOnScreen);
        }
        m_provider->bind(measurer, index);
        measurer->resize(width, measurer->height());
        const int height = measure(measurer, width);
        m_measured[size_t(i)] = 1;
        if (height != m_heights[size_t(i)]) {
            // Taken before the first new height is written, while the tops still match what is on
            // screen.
            if (!changed && !anchor) anchor = currentAnchor();
            m_heights[size_t(i)] = height;
            changed = true;
        }
    }
    if (changed) {
        m_topsDirty = true;
        // An anchor that is already waiting keeps its precedence over the one taken here.
        if (!m_pendingAnchor) m_pendingAnchor = anchor;
        relayout();
    }
    return remaining;
}

} // namespace tolvane
