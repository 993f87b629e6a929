#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/chat/ChatScrollInteractionTracking.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/views/chat/ChatJumpToLatestButton.h"
#include "TolvaneKit/views/chat/ChatTranscriptRowProvider.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace tolvane {

ChatTranscriptScrollView::ChatTranscriptScrollView(ChatTranscriptRowProvider* provider, int idRole, Clock* clock,
                                                   QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_provider(provider)
    , m_idRole(idRole)
    , m_clock(clock ? clock : Clock::system())
    , m_jump(new ChatJumpToLatestButton(viewport()))
    , m_refineTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("chat-transcript"));
    setAccessibleName(QStringLiteral("Transcript"));
    setFocusPolicy(Qt::StrongFocus); // a Tab stop: the arrows and Page keys scroll it
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // An opaque viewport lets a scroll move the pixels already drawn.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(24);

    m_jump->hide();
    connect(m_jump, &QAbstractButton::clicked, this, &ChatTranscriptScrollView::jumpToLatest);

    // The reader's own scrolling (the scroll bar is inside the tracked area too).
    m_interaction = new ChatScrollInteractionTracking(this, m_clock);
    connect(m_interaction, &ChatScrollInteractionTracking::changed, this, [this](bool user) { m_userScrolling = user; });

    m_refineTimer->setSingleShot(true);
    m_refineTimer->setInterval(0);
    connect(m_refineTimer, &QTimer::timeout, this, [this] {
        if (refineSlice()) scheduleRefine();
    });
}

ChatTranscriptScrollView::~ChatTranscriptScrollView()
{
    m_highlightTask.cancel();
}

void ChatTranscriptScrollView::setModel(QAbstractItemModel* model)
{
    for (const auto& c : m_modelConnections) disconnect(c);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { onRowsAboutToChange(); }),
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { onRowsAboutToChange(); }),
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { onRowsAboutToChange(); }),
            connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { onRowsAboutToChange(); }),
            connect(model, &QAbstractItemModel::rowsInserted, this, &ChatTranscriptScrollView::onRowsInserted),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &ChatTranscriptScrollView::onRowsRemoved),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& a, const QModelIndex& b) { onDataChanged(a, b); }),
            connect(model, &QAbstractItemModel::modelReset, this, &ChatTranscriptScrollView::onModelReset),
            connect(model, &QAbstractItemModel::layoutChanged, this, &ChatTranscriptScrollView::onModelReset),
        };
    }
    onModelReset();
}

void ChatTranscriptScrollView::setVerticalPadding(int padding)
{
    if (m_verticalPadding == padding) return;
    m_pendingAnchor = currentAnchor();
    m_verticalPadding = padding;
    m_topsDirty = true;
    relayout();
}

void ChatTranscriptScrollView::setDockInset(int inset)
{
    if (m_dockInset == inset) return;
    m_dockInset = inset;
    relayout();
    positionJumpButton();
}

void ChatTranscriptScrollView::setArrivals(qint64 arrivals)
{
    m_arrivals = arrivals;
    m_jump->setCount(newArrivals());
    positionJumpButton();
}

qint64 ChatTranscriptScrollView::newArrivals() const
{
    return std::max<qint64>(0, m_arrivals - m_arrivalsWhenLeft);
}

void ChatTranscriptScrollView::setKeepVisible(const QString& id, qint64 serial)
{
    if (serial <= m_keepVisibleSerial) return;
    m_keepVisibleSerial = serial;
    m_keepVisibleID = id;
    m_keepVisiblePending = true;
}

void ChatTranscriptScrollView::setSelectionMode(bool on)
{
    m_selectionMode = on;
    if (!on) relayout();
}

void ChatTranscriptScrollView::setShown(bool shown)
{
    if (m_shown == shown) return;
    m_shown = shown;
    if (shown) relayout();
}

// ---- Model -----------------------------------------------------------------

QString ChatTranscriptScrollView::idAt(int row) const
{
    return m_model ? m_model->index(row, 0).data(m_idRole).toString() : QString();
}

void ChatTranscriptScrollView::rebuildFromModel()
{
    const QStringList oldIDs = m_ids;
    for (const QString& id : oldIDs) release(id);
    const int count = m_model ? m_model->rowCount() : 0;
    m_ids.clear();
    m_ids.reserve(count);
    m_heights.assign(size_t(count), 0);
    m_measured.assign(size_t(count), 0);
    m_versions.assign(size_t(count), 0);
    const int width = contentWidth();
    for (int i = 0; i < count; ++i) {
        m_ids.append(idAt(i));
        m_heights[size_t(i)] = std::max(1, m_provider->estimateHeight(m_model->index(i, 0), width));
    }
    m_topsDirty = true;
}

void ChatTranscriptScrollView::onRowsAboutToChange()
{
    // The row to keep visible wins over an anchor taken by an earlier step of
    // the same held change (a changed leading row before the older rows).
    if (m_keepVisiblePending && m_keepVisibleID) {
        m_keepVisiblePending = false;
        const int index = int(m_ids.indexOf(*m_keepVisibleID));
        if (index >= 0) {
            ensureTops();
            m_pendingAnchor = Anchor{*m_keepVisibleID, m_tops[size_t(index)] - m_offset};
            return;
        }
    }
    if (m_pendingAnchor) return;
    m_pendingAnchor = currentAnchor();
}

void ChatTranscriptScrollView::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) return;
    const int width = contentWidth();
    const int count = last - first + 1;
    m_heights.insert(m_heights.begin() + first, size_t(count), 0);
    m_measured.insert(m_measured.begin() + first, size_t(count), 0);
    m_versions.insert(m_versions.begin() + first, size_t(count), 0);
    for (int i = first; i <= last; ++i) {
        m_ids.insert(i, idAt(i));
        m_heights[size_t(i)] = std::max(1, m_provider->estimateHeight(m_model->index(i, 0), width));
    }
    m_topsDirty = true;
    relayout();
    scheduleRefine();
}

void ChatTranscriptScrollView::onRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) return;
    for (int i = first; i <= last && i < m_ids.size(); ++i) release(m_ids[i]);
    m_ids.remove(first, last - first + 1);
    m_heights.erase(m_heights.begin() + first, m_heights.begin() + last + 1);
    m_measured.erase(m_measured.begin() + first, m_measured.begin() + last + 1);
    m_versions.erase(m_versions.begin() + first, m_versions.begin() + last + 1);
    m_topsDirty = true;
    relayout();
}

void ChatTranscriptScrollView::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!m_pendingAnchor) m_pendingAnchor = currentAnchor();
    for (int i = topLeft.row(); i <= bottomRight.row() && i < m_ids.size(); ++i) {
        const QString id = idAt(i);
        if (id != m_ids[i]) {
            release(m_ids[i]);
            m_ids[i] = id;
        }
        ++m_versions[size_t(i)];
        m_measured[size_t(i)] = 0;
    }
    relayout();
    scheduleRefine();
}

void ChatTranscriptScrollView::onModelReset()
{
    rebuildFromModel();
    relayout();
    scheduleRefine();
}

// ---- Geometry --------------------------------------------------------------

int ChatTranscriptScrollView::contentWidth() const
{
    return std::max(1, viewport()->width() - 2 * horizontalPadding);
}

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
    if (!m_heights.empty()) rows = m_tops.back() + m_heights.back() - m_verticalPadding + rowSpacing;
    // Rows, padding above and below, and the bottom anchor clearing the dock.
    return m_verticalPadding + rows + m_verticalPadding + m_dockInset + 1;
}

double ChatTranscriptScrollView::distanceFromBottom() const
{
    return std::max(0.0, contentHeight() - viewport()->height() - m_offset);
}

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
    if (m_tops[size_t(index)] + m_heights[size_t(index)] <= m_offset && index + 1 < m_ids.size()) ++index;
    return Anchor{m_ids[index], m_tops[size_t(index)] - m_offset};
}

int ChatTranscriptScrollView::measure(QWidget* widget, int width) const
{
    if (QLayout* layout = widget->layout()) layout->activate();
    int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    if (height < 0) height = widget->sizeHint().height();
    return std::max(1, height);
}

void ChatTranscriptScrollView::relayout()
{
    if (m_layoutHolds > 0) {
        m_layoutHeld = true;
        return;
    }
    if (m_inLayout) return;
    m_inLayout = true;
    const int width = contentWidth();
    if (width != m_measuredWidth) {
        if (m_measuredWidth > 0) std::fill(m_measured.begin(), m_measured.end(), char(0));
        m_measuredWidth = width;
        m_boundVersion.clear();
        scheduleRefine();
    }
    const std::optional<Anchor> anchor = m_pendingAnchor ? m_pendingAnchor : currentAnchor();
    m_pendingAnchor.reset();
    for (int pass = 0; pass < 3; ++pass) {
        ensureTops();
        const double viewportHeight = viewport()->height();
        const double maxOffset = std::max(0.0, contentHeight() - viewportHeight);
        if (m_policy.followsLatest && !m_selectionMode && !(m_centring && m_centring->state() == QAbstractAnimation::Running)) {
            m_offset = maxOffset;
        } else if (anchor) {
            const int index = int(m_ids.indexOf(anchor->id));
            if (index >= 0) m_offset = m_tops[size_t(index)] - anchor->screenY;
        }
        m_offset = std::clamp(m_offset, 0.0, maxOffset);
        const bool before = m_topsDirty;
        placeWidgets(pass == 2);
        if (!m_topsDirty && !before) break;
    }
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
    if (!m_view || --m_view->m_layoutHolds > 0 || !m_view->m_layoutHeld) return;
    m_view->m_layoutHeld = false;
    m_view->relayout();
}

void ChatTranscriptScrollView::remeasure(const QString& id)
{
    const int index = int(m_ids.indexOf(id));
    if (index < 0) return;
    m_measured[size_t(index)] = 0;
    m_topsDirty = true;
    relayout();
}

void ChatTranscriptScrollView::release(const QString& id)
{
    QWidget* widget = m_live.take(id);
    if (!widget) return;
    m_boundVersion.remove(id);
    if (m_highlighted == id) m_provider->setHighlighted(widget, false);
    widget->hide();
    m_pool[m_kindOfWidget.value(widget)].append(widget);
}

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
                if (bound == m_boundVersion.constEnd() || *bound != m_versions[size_t(i)]) m_provider->bind(widget, index);
                m_boundVersion.insert(id, m_versions[size_t(i)]);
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
        positionJumpButton();
    }
    for (int i = std::max(first, 0); first >= 0 && i < end && m_tops[size_t(i)] < bottom + overscan; ++i) {
        QWidget* widget = m_live.value(m_ids[i]);
        if (!widget) continue;
        widget->setGeometry(placed(i));
        if (!widget->isVisible()) widget->show();
    }
    if (heightsChanged) m_topsDirty = true;
}

void ChatTranscriptScrollView::setOffset(double offset)
{
    const double maxOffset = std::max(0.0, contentHeight() - viewport()->height());
    m_offset = std::clamp(offset, 0.0, maxOffset);
    sample(m_userScrolling);
    m_pendingAnchor = currentAnchor();
    placeWidgets();
    if (m_topsDirty) relayout();
    else m_pendingAnchor.reset();
    syncScrollBar();
}

void ChatTranscriptScrollView::syncScrollBar()
{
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
    m_pendingAnchor = currentAnchor();
    placeWidgets();
    if (m_topsDirty) relayout();
    else m_pendingAnchor.reset();
}

void ChatTranscriptScrollView::sample(bool userInitiated)
{
    const ChatScrollPolicy::Geometry geometry{m_offset, contentHeight(), double(viewport()->height())};
    const bool repin = m_policy.observe(geometry, userInitiated);
    Q_EMIT contentHeightChanged(geometry.contentHeight);
    const bool shows = m_policy.showsJump();
    if (shows != m_showsJump) {
        if (shows) m_arrivalsWhenLeft = m_arrivals;
        m_showsJump = shows;
        m_jump->setCount(newArrivals());
        m_jump->setVisible(shows);
        positionJumpButton();
    }
    if (m_policy.followsLatest != m_reportedFollow) {
        m_reportedFollow = m_policy.followsLatest;
        Q_EMIT followChanged(m_reportedFollow);
    }
    if (repin && m_policy.viewportChanged && !m_inLayout) relayout();
}

void ChatTranscriptScrollView::positionJumpButton()
{
    const QSize size = m_jump->sizeHint();
    m_jump->resize(size);
    m_jump->move(viewport()->width() - size.width() - 12, viewport()->height() - size.height() - 12 - m_dockInset);
    m_jump->raise();
}

// ---- Refinement ------------------------------------------------------------

void ChatTranscriptScrollView::scheduleRefine()
{
    if (!m_refineTimer->isActive() && m_model) m_refineTimer->start();
}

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
            if (!changed && !anchor) anchor = currentAnchor();
            m_heights[size_t(i)] = height;
            changed = true;
        }
    }
    if (changed) {
        m_topsDirty = true;
        if (!m_pendingAnchor) m_pendingAnchor = anchor;
        relayout();
    }
    return remaining;
}

// ---- Scrolling -------------------------------------------------------------

void ChatTranscriptScrollView::jumpToLatest()
{
    if (!m_shown || m_selectionMode) return;
    if (m_centring) m_centring->stop();
    m_policy.jumpToLatest();
    relayout();
}

bool ChatTranscriptScrollView::scrollToRow(const QString& id, bool animated)
{
    const int index = int(m_ids.indexOf(id));
    if (index < 0) return false;
    m_policy.jumpToOlder();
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
    if (QWidget* widget = m_live.value(id)) m_provider->setHighlighted(widget, true);
    Q_EMIT highlightedAnchorChanged(id);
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

// ---- Events ----------------------------------------------------------------

void ChatTranscriptScrollView::wheelEvent(QWheelEvent* event)
{
    if (m_selectionMode) return;
    if (m_centring) m_centring->stop();
    QAbstractScrollArea::wheelEvent(event);
}

void ChatTranscriptScrollView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Home) {
        setOffset(0);
        return;
    }
    if (event->key() == Qt::Key_End) {
        jumpToLatest();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool ChatTranscriptScrollView::viewportEvent(QEvent* event)
{
    return QAbstractScrollArea::viewportEvent(event);
}

void ChatTranscriptScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (!m_pendingAnchor) m_pendingAnchor = currentAnchor();
    relayout();
    positionJumpButton();
}

void ChatTranscriptScrollView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
    positionJumpButton();
}

} // namespace tolvane
