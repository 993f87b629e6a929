/*
 * Shows a model's rows as lines of one height, so a row's place is its number times m_lineHeight
 * less the scroll value, both in pixels. Inserting and removing adjust the scroll range first,
 * then move painted pixels or ask for a repaint. paintEvent() has the delegate draw the rows that
 * touch the dirty area. A delegate must be set before a range is computed, since setDelegate()
 * measures the line height.
 */
#include "TolvaneKit/components/settings/LiveActivityListView.h"

#include "TolvaneKit/components/settings/LiveActivityLineDelegate.h"
#include "TolvaneKit/components/ConsolePalette.h"

#include <QtCore/QAbstractItemModel>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionViewItem>

namespace tolvane {

LiveActivityListView::LiveActivityListView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Kept visible even when all lines fit, so the viewport's width does not change as lines come
    // and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport paints its own panel colour, so moving lines can be blitted.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setDelegate(new LiveActivityLineDelegate(this));
}

void LiveActivityListView::setDelegate(LiveActivityLineDelegate* delegate)
{
    // The view owns its delegate: a replaced one is deleted only while it is still this view's
    // child, and setting the current one again does not delete it. The new delegate must not be
    // null.
    if (m_delegate && m_delegate != delegate && m_delegate->parent() == this) m_delegate->deleteLater();
    m_delegate = delegate;
    m_delegate->setParent(this);
    m_lineHeight = LiveActivityLineDelegate::lineHeight();
    updateRange();
    viewport()->update();
}

void LiveActivityListView::setModel(QAbstractItemModel* model)
{
    // Without this, later changes in the old model would still shift this view's lines.
    if (m_model) m_model->disconnect(this);
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) { inserted(first, last); });
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) { removed(first, last); });
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
            updateRange();
            viewport()->update();
        });
        connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            viewport()->update(rowRect(from.row()).united(rowRect(to.row())));
        });
    }
    updateRange();
    viewport()->update();
}

QRect LiveActivityListView::rowRect(int row) const
{
    return QRect(0, row * m_lineHeight - verticalScrollBar()->value(), viewport()->width(), m_lineHeight);
}

void LiveActivityListView::updateRange()
{
    const int rows = m_model ? m_model->rowCount() : 0;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(m_lineHeight);
    verticalScrollBar()->setRange(0, std::max(0, rows * m_lineHeight - viewport()->height()));
}

void LiveActivityListView::inserted(int first, int last)
{
    const int added = (last - first + 1) * m_lineHeight;
    QScrollBar* bar = verticalScrollBar();
    const int top = bar->value();
    const int at = first * m_lineHeight;
    {
        // Blocked so that moving the bar does not reach scrollContentsBy() and shift pixels that
        // should stay put. The range grows first, or setValue() could be clamped. With 20-pixel
        // lines and a value of 100, one line inserted at row 0 moves the value to 120.
        const QSignalBlocker block(bar);
        updateRange();
        if (at < top || (at == top && top > 0)) {
            // Scrolled down: what is shown keeps its place.
            bar->setValue(top + added);
            return;
        }
    }
    // Lines at or below the insertion point move down; only the new lines paint.
    const QRect below(0, at - top, viewport()->width(), viewport()->height());
    viewport()->scroll(0, added, below);
}

void LiveActivityListView::removed(int first, int last)
{
    QScrollBar* bar = verticalScrollBar();
    const int top = bar->value();
    const QRect gone(0, first * m_lineHeight - top, viewport()->width(), (last - first + 1) * m_lineHeight);
    {
        const QSignalBlocker block(bar);
        updateRange();
    }
    // A shorter range can pull the value down: with 20-pixel lines in a 300-pixel viewport, going
    // from 20 lines to 18 lowers the maximum from 100 to 60. The blocked signal scrolled nothing,
    // so everything is repainted.
    if (bar->value() != top) {
        viewport()->update();
        return;
    }
    // Lines that left below the shown area cost nothing; on screen, what follows them moves up.
    if (gone.intersects(viewport()->rect())) viewport()->update(QRect(0, gone.top(), viewport()->width(), viewport()->height()));
}

void LiveActivityListView::scrollContentsBy(int, int dy)
{
    viewport()->scroll(0, dy);
}

void LiveActivityListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
}

void LiveActivityListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // Qt does not erase an opaque viewport, so the dirty area is filled even without a model.
    painter.fillRect(event->rect(), ConsolePalette::panel.resolve(viewport()));
    if (!m_model || !m_delegate) return;
    const int top = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    // Integer division turns pixels into rows: with 20-pixel lines, a value of 10 and dirty pixels
    // 35 to 74, rows 2 (45 / 20) to 4 (84 / 20) are painted. An empty model makes `last` -1, which
    // skips the loop.
    const int first = std::max(0, (dirty.top() + top) / m_lineHeight);
    const int last = std::min(m_model->rowCount() - 1, (dirty.bottom() + top) / m_lineHeight);
    QStyleOptionViewItem option;
    option.initFrom(viewport());
    option.widget = viewport();
    for (int row = first; row <= last; ++row) {
        option.rect = rowRect(row);
        m_delegate->paint(&painter, option, m_model->index(row, 0));
    }
}

} // namespace tolvane
