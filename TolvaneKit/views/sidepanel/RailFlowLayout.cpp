/*
 * Lays children out left to right and wraps them into rows. One pure function, arrange(), computes
 * all positions; the height, size hint and final geometry all come from it, so the space asked for
 * matches the space used.
 */
#include "TolvaneKit/views/sidepanel/RailFlowLayout.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace tolvane {

RailFlowLayout::RailFlowLayout(double spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, though deleting a widget's item does not delete the widget.
RailFlowLayout::~RailFlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

// With width 100, spacing 10 and children 40x20, 50x30 and 30x20, the first two go to x 0 and 50,
// as 50 + 50 just fits. The third would end at 140, so it starts a row at y = 30 + 10 = 40. The
// result is 100 by 60.
RailFlowLayout::Arrangement RailFlowLayout::arrange(double width, const QList<QSizeF>& sizes, double spacing)
{
    Arrangement out;
    double x = 0, y = 0, rowHeight = 0, widest = 0;
    for (const QSizeF& s : sizes) {
        // The test for x > 0 keeps a child that is too wide from wrapping again at the start of a
        // row.
        if (x > 0 && x + s.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        out.origins.append(QPointF(x, y));
        rowHeight = std::max(rowHeight, s.height());
        x += s.width() + spacing;
        widest = std::max(widest, x - spacing);
    }
    out.size = sizes.isEmpty() ? QSizeF(0, 0) : QSizeF(widest, y + rowHeight);
    return out;
}

void RailFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* RailFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

QList<QSizeF> RailFlowLayout::childSizes() const
{
    QList<QSizeF> sizes;
    sizes.reserve(m_items.size());
    for (QLayoutItem* item : m_items) sizes.append(item->isEmpty() ? QSizeF(0, 0) : QSizeF(item->sizeHint()));
    return sizes;
}

int RailFlowLayout::heightForWidth(int width) const
{
    return int(std::ceil(arrange(width, childSizes(), m_spacing).size.height()));
}

QSize RailFlowLayout::sizeHint() const
{
    // Infinite width never wraps, so the preferred size is a single row.
    const QSizeF s = arrange(std::numeric_limits<double>::infinity(), childSizes(), m_spacing).size;
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

QSize RailFlowLayout::minimumSize() const
{
    QSize widest(0, 0);
    for (QLayoutItem* item : m_items) widest = widest.expandedTo(item->sizeHint());
    return widest;
}

void RailFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const Arrangement a = arrange(rect.width(), childSizes(), m_spacing);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QPointF o = a.origins.value(i);
        m_items[i]->setGeometry(QRect(QPoint(rect.x() + int(o.x()), rect.y() + int(o.y())), m_items[i]->sizeHint()));
    }
}

} // namespace tolvane
