/*
 * Draws, measures and handles presses for a list of hosted models. The delegate reads each entry
 * straight from the rows object instead of through item roles, so measuring and painting work on
 * the same data. The view supplies the width that row heights are computed for, and turns a left
 * release into a row number that pressRow translates into a signal. What looks selected comes from
 * flags in the entries; Qt's own selection is switched off.
 */
#include "TolvaneKit/views/sessionmodels/ModelCatalogListView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogRows.h"
#include "TolvaneKit/views/sessionmodels/ModelPickerRow.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyledItemDelegate>

namespace tolvane {

namespace {

// Casts the index's model to ModelCatalogRows without a check, so the view must show that model
// directly: a proxy model in between would make the cast invalid.
class ModelCatalogRowDelegate final : public QStyledItemDelegate {
public:
    explicit ModelCatalogRowDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto* rows = static_cast<const ModelCatalogRows*>(index.model());
        const ModelCatalogRows::Entry* e = rows->entryAt(index.row());
        // The floor of 200 keeps text from being wrapped for a tiny viewport: one 150 wide is
        // measured as 200.
        const int width = std::max(200, m_view->viewport()->width());
        if (!e) return QSize(width, 0);
        switch (e->kind) {
        // Only model rows depend on the width, because their name, id and chips wrap; the other
        // kinds have fixed heights.
        case ModelCatalogRows::Entry::Kind::model: return QSize(width, ModelPickerRow::height(e->model, width));
        case ModelCatalogRows::Entry::Kind::defaultEntry: return QSize(width, 48);
        case ModelCatalogRows::Entry::Kind::section: return QSize(width, 30);
        case ModelCatalogRows::Entry::Kind::message: return QSize(width, 36);
        }
        return QSize(width, 30);
    }

    // The base class is not called, so no style background, hover or selection is drawn behind a
    // row.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* rows = static_cast<const ModelCatalogRows*>(index.model());
        const ModelCatalogRows::Entry* e = rows->entryAt(index.row());
        if (!e) return;
        const QWidget* colors = option.widget;
        const QRect r = option.rect;
        switch (e->kind) {
        case ModelCatalogRows::Entry::Kind::model:
            ModelPickerRow::paint(*p, r, e->model, {e->selected, e->highlighted}, colors);
            break;
        case ModelCatalogRows::Entry::Kind::defaultEntry: {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            const QColor accent = RedesignPalette::accent.resolve(colors);
            const QColor muted = RedesignPalette::muted.resolve(colors);
            SymbolIcon::paint(*p, QRectF(r.left() + 12, r.center().y() - 9, 18, 18),
                              e->selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                              e->selected ? accent : muted);
            p->setFont(DesignFont::system(13));
            p->setPen(RedesignPalette::text.resolve(colors));
            // In a 48 point row this leaves 36 points of height, into which title and detail are
            // fitted by aligning one to the top and the other to the bottom. The left inset of 40
            // clears the mark, which ends at 30.
            const QRect text = r.adjusted(40, 6, -12, -6);
            if (e->detail.isEmpty()) {
                p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, e->title);
            } else {
                p->drawText(text, Qt::AlignLeft | Qt::AlignTop, e->title);
                p->setFont(DesignFont::system(11));
                p->setPen(muted);
                p->drawText(text, Qt::AlignLeft | Qt::AlignBottom, e->detail);
            }
            p->restore();
            break;
        }
        // This branch and the next leave their font and pen on the painter; that does not leak
        // into other rows, since each kind sets both before it draws text.
        case ModelCatalogRows::Entry::Kind::section:
            p->setFont(DesignFont::system(11, QFont::DemiBold));
            p->setPen(RedesignPalette::muted.resolve(colors));
            p->drawText(r.adjusted(12, 0, -12, -4), Qt::AlignLeft | Qt::AlignBottom, e->title);
            break;
        case ModelCatalogRows::Entry::Kind::message:
            p->setFont(DesignFont::system(12));
            p->setPen(RedesignPalette::muted.resolve(colors));
            p->drawText(r.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, e->title);
            break;
        }
    }

private:
    // Not owned: the view is also the delegate's QObject parent.
    QListView* m_view;
};

} // namespace

// setModel does not take ownership of the rows, so they must be kept alive elsewhere while the
// list uses them.
ModelCatalogListView::ModelCatalogListView(ModelCatalogRows* rows, QWidget* parent)
    : QListView(parent)
    , m_rows(rows)
{
    setObjectName(QStringLiteral("model-catalog-list"));
    setAccessibleName(QStringLiteral("Models"));
    setModel(rows);
    setItemDelegate(new ModelCatalogRowDelegate(this));
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setResizeMode(QListView::Adjust);
}

// Section and message rows emit nothing, and a row out of range has no entry and is ignored.
void ModelCatalogListView::pressRow(int row)
{
    const ModelCatalogRows::Entry* e = m_rows->entryAt(row);
    if (!e) return;
    if (e->kind == ModelCatalogRows::Entry::Kind::model) Q_EMIT modelPicked(e->model.id);
    else if (e->kind == ModelCatalogRows::Entry::Kind::defaultEntry) Q_EMIT defaultPicked();
}

// The base handler is not called, so QListView's own clicked and activated signals do not come
// from a release here. The row under the release point counts, wherever the button went down.
void ModelCatalogListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) pressRow(index.row());
}

void ModelCatalogListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Heights depend on the width: a narrower list may wrap an id onto a second line. Without a
    // new layout, rows would keep heights measured for the old width.
    scheduleDelayedItemsLayout();
}

} // namespace tolvane
