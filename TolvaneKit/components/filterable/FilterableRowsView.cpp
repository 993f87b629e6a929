/*
 * Sets up a list view with no selection or editing of its own and hands the navigation keys on to
 * its parent. In fitted mode the height follows the rows: each geometry update compares the
 * widget's height with the content height and fixes it when they differ, and the size hints are
 * built from the same number. Press and release share one remembered row, which is repainted as it
 * gains or loses the pressed look.
 */
#include "TolvaneKit/components/filterable/FilterableRowsView.h"

#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>

namespace tolvane {

FilterableRowsView::FilterableRowsView(QWidget* parent)
    : QListView(parent)
{
    setAccessibleName(QStringLiteral("Choices")); // hosts name their list when they know better
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    // Move events must arrive without a button held, or the hover look could not follow the
    // pointer.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    Appearance::follow(this, [this] { viewport()->update(); });
}

void FilterableRowsView::setFitsContent(bool fits)
{
    m_fitsContent = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // With a fixed policy a layout takes the height from sizeHint(), which is the content height
    // in this mode.
    setSizePolicy(QSizePolicy::Preferred, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometry();
}

int FilterableRowsView::contentHeight() const { return contentsSize().height(); }

QSize FilterableRowsView::sizeHint() const
{
    if (!m_fitsContent) return QListView::sizeHint();
    return QSize(QListView::sizeHint().width(), contentHeight() + 2 * frameWidth());
}

QSize FilterableRowsView::minimumSizeHint() const
{
    if (!m_fitsContent) return QListView::minimumSizeHint();
    return sizeHint();
}

void FilterableRowsView::updateGeometries()
{
    QListView::updateGeometries();
    if (m_fitsContent) {
        const int h = contentHeight() + 2 * frameWidth();
        // Fixing the height resizes the view and leads back into this method; the comparison ends
        // that round once the height fits.
        if (height() != h) {
            setFixedHeight(h);
            updateGeometry();
        }
    }
}

void FilterableRowsView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The list container decides; the key travels on to it.
        event->ignore();
        return;
    default: QListView::keyPressEvent(event);
    }
}

void FilterableRowsView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() ? index.row() : -1;
    if (index.isValid()) update(index);
    QListView::mousePressEvent(event);
}

void FilterableRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    const int was = m_pressedRow;
    m_pressedRow = -1;
    // The model may have been replaced or have shrunk since the press: with row 5 pressed and 3
    // rows left, nothing is repainted.
    if (was >= 0 && model() && was < model()->rowCount()) update(model()->index(was, 0));
    QListView::mouseReleaseEvent(event);
}

void FilterableRowsView::leaveEvent(QEvent* event)
{
    // The row last hovered is not remembered here, so the whole viewport is repainted.
    viewport()->update();
    QListView::leaveEvent(event);
}

} // namespace tolvane
