/*
 * Turns mouse releases on the list into signals chosen by row kind, without the view's own
 * selection or keyboard focus. A release is mapped to a row and a star flag, and pressRow() then
 * picks the signal, so a call from code takes the same route as the mouse. The enabled flag is
 * kept here for that decision and copied to the delegate.
 */
#include "TolvaneKit/views/sessionmodels/SessionModelListView.h"

#include "TolvaneKit/views/sessionmodels/SessionModelListModel.h"
#include "TolvaneKit/views/sessionmodels/SessionModelRowDelegate.h"

#include <QtGui/QMouseEvent>

namespace tolvane {

SessionModelListView::SessionModelListView(SessionModelListModel* model, bool embedded, QWidget* parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new SessionModelRowDelegate(embedded, this))
{
    setObjectName(QStringLiteral("session-model-list"));
    setAccessibleName(QStringLiteral("Models"));
    setModel(model);
    setItemDelegate(m_delegate);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(false);
    setLayoutMode(QListView::Batched);
    setBatchSize(64);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

void SessionModelListView::setRowsEnabled(bool enabled)
{
    if (enabled == m_rowsEnabled) return;
    m_rowsEnabled = enabled;
    m_delegate->setRowsEnabled(enabled);
    viewport()->update();
}

int SessionModelListView::contentHeight() const
{
    int h = 0;
    // Heights come from the delegate by row kind, so the sum does not depend on which batches the
    // view has laid out so far.
    for (int i = 0; i < m_model->rowCount(); ++i)
        h += m_delegate->heightOf(m_model->index(i).data(SessionModelListModel::KindRole).toInt());
    return h;
}

void SessionModelListView::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, so QListView's own press handling does not run.
    event->accept();
}

void SessionModelListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    // The row rectangle and the event position are both in viewport coordinates, so they compare
    // directly when the list is scrolled.
    const bool star = m_delegate->starRect(visualRect(index)).contains(event->position().toPoint());
    pressRow(index.row(), star);
}

void SessionModelListView::pressRow(int row, bool star)
{
    const SessionModelListModel::Row* r = m_model->rowAt(row);
    if (!r) return;
    using Kind = SessionModelListModel::Row::Kind;
    switch (r->kind) {
    case Kind::model:
        // The star is tested before the enabled flag, so favourites can still be toggled while
        // picks are refused.
        if (star) Q_EMIT starred(r->option.id);
        else if (m_rowsEnabled) Q_EMIT picked(r->option.id);
        break;
    case Kind::disclosure: Q_EMIT sectionToggled(r->key); break;
    case Kind::favoritesHeader: Q_EMIT favoritesToggled(); break;
    case Kind::noMatches: Q_EMIT clearRequested(); break;
    case Kind::sectionTitle: break;
    }
}

} // namespace tolvane
