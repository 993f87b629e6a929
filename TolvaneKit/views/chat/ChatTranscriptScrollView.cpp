/*
 * Shows the rows of a flat model in a scroll area, with widgets from the row provider. Ids,
 * heights, measured flags and versions sit in parallel lists indexed by row, and the model
 * handlers must change them together. Before rows change, an anchor (a row id and its distance
 * from the top of the view) goes into m_pendingAnchor; the handlers then update the lists and call
 * relayout(). Heights begin as estimates, and a zero-delay timer refines them in slices.
 */
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/chat/ChatScrollInteractionTracking.h"
#include "TolvaneKit/views/chat/ChatJumpToLatestButton.h"
#include "TolvaneKit/views/chat/ChatTranscriptRowProvider.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>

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
    // One slice runs per pass of the event loop, so input and painting get their turn in between;
    // the timer is armed again only while refineSlice() returns true.
    connect(m_refineTimer, &QTimer::timeout, this, [this] {
        if (refineSlice()) scheduleRefine();
    });
}

ChatTranscriptScrollView::~ChatTranscriptScrollView()
{
    m_highlightTask.cancel();
    // The tracker filters this view's events: it goes before the base
    // classes take the view apart, so none of their events reaches a view
    // that is no longer whole.
    delete m_interaction;
    m_interaction = nullptr;
}

void ChatTranscriptScrollView::setModel(QAbstractItemModel* model)
{
    // Signals from the former model would otherwise edit lists that now describe the new one. A
    // null model gets no connections and leaves the lists empty.
    for (const auto& c : m_modelConnections) disconnect(c);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        // The "about to" signals take the anchor while the lists still match the old rows.
        // dataChanged has no such forerunner, so its handler takes the anchor itself. A layout
        // change may reorder any rows and is therefore handled as a reset.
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
    // Taken before the padding changes, while the row tops still fit the current offset.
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
    // With 12 arrivals now and 9 when the reader left, 3 are new; a total that has dropped to 7
    // gives 0 instead of a negative count.
    return std::max<qint64>(0, m_arrivals - m_arrivalsWhenLeft);
}

// Nothing moves here: the request waits for the next row change, where onRowsAboutToChange() uses
// it once. Serials must rise, so passing the same request again (serial 5 after 5) does not arm it
// a second time.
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

// Starts over from the model: every widget is released under its old id before the list is
// cleared, and all heights go back to estimates.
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
        // An estimate of 0 or less becomes 1, so no row starts without a height. The measured flag
        // stays 0 to mark the value as a guess.
        m_heights[size_t(i)] = std::max(1, m_provider->estimateHeight(m_model->index(i, 0), width));
    }
    m_topsDirty = true;
}

void ChatTranscriptScrollView::onRowsAboutToChange()
{
    // The row to keep visible wins over an anchor taken by an earlier step of
    // the same held change (a changed leading row before the older rows).
    if (m_keepVisiblePending && m_keepVisibleID) {
        // Used up even if the id is not found; the ordinary anchor below then serves.
        m_keepVisiblePending = false;
        const int index = int(m_ids.indexOf(*m_keepVisibleID));
        if (index >= 0) {
            // An earlier step of the same change may have left the tops out of date.
            ensureTops();
            // A row with its top at 900 and an offset of 850 is anchored 50 px below the top of
            // the view.
            m_pendingAnchor = Anchor{*m_keepVisibleID, m_tops[size_t(index)] - m_offset};
            return;
        }
    }
    // The first anchor wins, since a later one would be taken from a half-finished change.
    if (m_pendingAnchor) return;
    m_pendingAnchor = currentAnchor();
}

void ChatTranscriptScrollView::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Only top-level rows are shown; children of a row have no place in the lists.
    if (parent.isValid()) return;
    const int width = contentWidth();
    const int count = last - first + 1;
    // Room for the whole range is made first, so the loop can write by row. For first 2 and last 4
    // that is 3 entries, and the ids then go in at 2, 3 and 4 in ascending order, each at its
    // final place.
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
    // Widgets are released by id, so this must come before the ids are removed.
    for (int i = first; i <= last && i < m_ids.size(); ++i) release(m_ids[i]);
    m_ids.remove(first, last - first + 1);
    // The end of erase() is exclusive, hence last + 1: rows 3 to 5 erase from 3 up to 6. The rows
    // that remain keep their measured heights and versions.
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
        // A row can change its id in place. Its widget is then released under the old id, while a
        // row that keeps its id keeps its widget too.
        if (id != m_ids[i]) {
            release(m_ids[i]);
            m_ids[i] = id;
        }
        // The raised version marks the content as changed. Only the measured flag is cleared; the
        // former height stays in the list as the working value.
        ++m_versions[size_t(i)];
        m_measured[size_t(i)] = 0;
    }
    relayout();
    scheduleRefine();
}

// An anchor taken before the reset outlives the rebuild because it names its row by id, not by
// index.
void ChatTranscriptScrollView::onModelReset()
{
    rebuildFromModel();
    relayout();
    scheduleRefine();
}

// ---- Events ----------------------------------------------------------------

void ChatTranscriptScrollView::wheelEvent(QWheelEvent* event)
{
    if (m_selectionMode) return;
    // A centring animation still running would pull against the reader's wheel.
    if (m_centring) m_centring->stop();
    QAbstractScrollArea::wheelEvent(event);
}

// Home and End are handled here because the base class scrolls only by the arrows and Page keys.
// End takes the same path as a click on the jump button.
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
    // The rows are still laid out for the former width here, so the anchor must be taken before
    // relayout(). One already pending from a row change is kept.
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
