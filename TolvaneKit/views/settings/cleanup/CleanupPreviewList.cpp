/*
 * Feeds the store's preview rows to a list view, paints them and writes clicks on the two choice
 * segments back to the store. The model copies no row data: it keeps a row count and an id-to-rows
 * map, and data() reads the store at call time, so reload() has to follow whenever the store's
 * rows are replaced. A click travels from the delegate's editorEvent() through setData() to the
 * store, and the repaint comes back through choicesChanged() and the view's dataChanged().
 */
#include "TolvaneKit/views/settings/cleanup/CleanupPreviewList.h"

#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace tolvane {

namespace {

// rowHeight(), segmentRect() and paint() share these sizes, so a change here moves the drawn
// segments and their click areas together.
constexpr int kPreviewPad = 8;
constexpr int kPreviewGap = 6;
constexpr int kSegmentHeight = 24;
constexpr int kSegmentWidth = 116;

QFont previewTitleFont()
{
    return FilterableLook::withWeight(FilterableLook::subheadline(), QFont::Medium);
}

int previewLine(const QFont& font)
{
    return QFontMetrics(font).height();
}

} // namespace

CleanupPreviewModel::CleanupPreviewModel(CleanupRetentionStore* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    reload();
}

// Count and map are rebuilt inside one model reset, so an attached view drops its old indexes. An
// id found in several rows keeps them all: ids a, b, a give a -> 0, 2 and b -> 1. With the store
// gone, the model becomes empty.
void CleanupPreviewModel::reload()
{
    beginResetModel();
    m_rowsById.clear();
    m_count = 0;
    if (m_store) {
        const QList<CleanupAgent>& rows = m_store->sortedPreviewRows();
        m_count = int(rows.size());
        m_rowsById.reserve(rows.size());
        for (int i = 0; i < m_count; ++i) m_rowsById[rows.at(i).id()].append(i);
    }
    endResetModel();
}

// Ids that are not in the preview map to an empty list and are skipped. Naming ChoiceRole alone in
// the signal is what lets CleanupPreviewRowsView repaint just that row.
void CleanupPreviewModel::choicesChanged(const QStringList& ids)
{
    for (const QString& id : ids)
        for (int row : m_rowsById.value(id)) {
            const QModelIndex at = index(row);
            Q_EMIT dataChanged(at, at, {ChoiceRole});
        }
}

void CleanupPreviewModel::busyChanged()
{
    // Without rows there is no valid first or last index to announce, hence the count check.
    if (m_count > 0) Q_EMIT dataChanged(index(0), index(m_count - 1), {EditableRole});
}

int CleanupPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant CleanupPreviewModel::data(const QModelIndex& index, int role) const
{
    // m_count can lag behind the store until reload() runs, so the row is checked against both.
    // With a count of 10 and 3 rows left in the store, row 5 passes this test and is stopped by
    // the one on rows.size().
    if (!m_store || !index.isValid() || index.row() >= m_count) return {};
    const QList<CleanupAgent>& rows = m_store->sortedPreviewRows();
    if (index.row() >= rows.size()) return {};
    const CleanupAgent& row = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.displayTitle();
    case IdRole: return row.id();
    case DetailRole: return row.detailLine();
    case LastActivityRole: return row.lastActivityAt ? QStringLiteral("Last activity: ") + *row.lastActivityAt : QString();
    case ReasonRole: return row.reason.value_or(QString());
    case ChoiceRole: return m_store->choiceOf(row);
    case EditableRole: return CleanupPreparation::choiceEditable(row) && !m_store->saving();
    default: return {};
    }
}

// Emits no dataChanged itself: the view learns of the new choice when the store's choicesChanged
// signal reaches the model. The editable state is tested here because the delegate forwards clicks
// on greyed rows too.
bool CleanupPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != ChoiceRole || !index.isValid() || !m_store) return false;
    if (!data(index, EditableRole).toBool()) return false;
    m_store->setChoice(data(index, IdRole).toString(), value.toBool());
    return true;
}

Qt::ItemFlags CleanupPreviewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

CleanupPreviewDelegate::CleanupPreviewDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// Reserves a title line, three caption lines and the segments, plus one pixel for the separator.
// With a 17 px title line and 14 px captions that is 8 + 17 + 3 * 20 + 6 + 24 + 8 + 1 = 124.
int CleanupPreviewDelegate::rowHeight()
{
    const int caption = previewLine(FilterableLook::caption());
    return kPreviewPad + previewLine(previewTitleFont()) + 3 * (kPreviewGap + caption) + kPreviewGap + kSegmentHeight +
           kPreviewPad + 1;
}

QSize CleanupPreviewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The 480 stands in while the option has no width yet. The height ignores the index, as
    // uniform item sizes require.
    return {option.rect.width() > 0 ? option.rect.width() : 480, rowHeight()};
}

// Measured up from the row's bottom, so the position does not depend on which text lines were
// drawn. In a 124 px row at the origin, Delete covers x 0 to 115 and the skip segment x 116 to
// 231, both from y 91.
QRect CleanupPreviewDelegate::segmentRect(const QRect& rowRect, bool remove)
{
    const int top = rowRect.top() + rowHeight() - kPreviewPad - 1 - kSegmentHeight;
    const int left = rowRect.left() + (remove ? 0 : kSegmentWidth);
    return {left, top, kSegmentWidth, kSegmentHeight};
}

void CleanupPreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    ++m_paints;
    const QWidget* widget = option.widget;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const QColor primary = FilterableLook::primary(widget);
    const QColor secondary = FilterableLook::secondary(widget);
    int y = r.top() + kPreviewPad;
    const auto line = [&](const QString& text, const QFont& font, const QColor& colour) {
        const QFontMetrics metrics(font);
        painter->setFont(font);
        painter->setPen(colour);
        painter->drawText(QRect(r.left(), y, r.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(text, Qt::ElideRight, r.width()));
        // With the 17 and 14 px fonts, y runs 8, 31, 51, 71, 91, so after four lines it meets the
        // top of the segments.
        y += metrics.height() + kPreviewGap;
    };
    line(index.data(Qt::DisplayRole).toString(), previewTitleFont(), primary);
    line(index.data(CleanupPreviewModel::DetailRole).toString(), FilterableLook::caption(), secondary);
    const QString activity = index.data(CleanupPreviewModel::LastActivityRole).toString();
    // A row without activity moves its reason up one line. The freed space stays blank above the
    // segments, since the height is fixed.
    if (!activity.isEmpty()) line(activity, FilterableLook::caption(), secondary);
    line(index.data(CleanupPreviewModel::ReasonRole).toString(), FilterableLook::caption(), secondary);

    // The "Choice" picker: two segments, the chosen one filled.
    const bool remove = index.data(CleanupPreviewModel::ChoiceRole).toBool();
    const bool editable = index.data(CleanupPreviewModel::EditableRole).toBool();
    painter->setOpacity(editable ? 1.0 : 0.45);
    const QRect whole = segmentRect(r, true).united(segmentRect(r, false));
    QPainterPath track;
    track.addRoundedRect(QRectF(whole).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter->fillPath(track, FilterableLook::withAlpha(secondary, 0.14));
    // The fill is inset by 2 px on each side, so a 116 by 24 segment gets a 112 by 20 knob inside
    // the track.
    const QRect chosen = segmentRect(r, remove).adjusted(2, 2, -2, -2);
    QPainterPath knob;
    knob.addRoundedRect(QRectF(chosen), 6, 6);
    painter->fillPath(knob, remove ? FilterableLook::danger(widget) : FilterableLook::withAlpha(secondary, 0.4));
    const QFont segmentFont = FilterableLook::withWeight(FilterableLook::caption(), QFont::Medium);
    painter->setFont(segmentFont);
    for (bool segment : {true, false}) {
        const bool on = segment == remove;
        painter->setPen(on && segment ? QColor(Qt::white) : primary);
        painter->drawText(segmentRect(r, segment), Qt::AlignCenter | Qt::TextSingleLine,
                          segment ? QStringLiteral("Delete") : QStringLiteral("Skip this time"));
    }
    // The dimming of a locked choice must end here, or the separator would fade with it. The line
    // lies on the row's last pixel, the extra 1 in rowHeight().
    painter->setOpacity(1.0);
    painter->setPen(FilterableLook::withAlpha(secondary, 0.3));
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();
}

// Acts on the release of the left button only. A click on the segment already chosen is consumed
// without a write, and one outside both segments returns false as unhandled.
bool CleanupPreviewDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    for (bool segment : {true, false})
        if (segmentRect(option.rect, segment).contains(at)) {
            if (index.data(CleanupPreviewModel::ChoiceRole).toBool() != segment)
                model->setData(index, segment, CleanupPreviewModel::ChoiceRole);
            return true;
        }
    return false;
}

CleanupPreviewRowsView::CleanupPreviewRowsView(QWidget* parent)
    : QListView(parent)
{
    setUniformItemSizes(true);
}

void CleanupPreviewRowsView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // An empty role list means in Qt that anything may have changed, so it takes the full path
    // below, as does a list with any other role.
    const bool choiceOnly = !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
        return role == CleanupPreviewModel::ChoiceRole || role == CleanupPreviewModel::EditableRole;
    });
    if (choiceOnly && topLeft.isValid() && topLeft.parent() == bottomRight.parent()) {
        // Same rows, same sizes: draw the changed rows where they are.
        const QRect changed = visualRect(topLeft).united(visualRect(bottomRight));
        // Rows scrolled out of view need no update, because they read the model afresh when they
        // are next painted.
        if (viewport()->rect().intersects(changed)) viewport()->update(changed);
        return;
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

} // namespace tolvane
