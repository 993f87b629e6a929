/*
 * Arranges table cells in a grid whose size depends on the cells alone. measure() finds the column
 * widths and cell heights, Metrics::make() turns the heights into row heights, and metrics()
 * caches the result for the size hints and for setGeometry(). Adding or taking an item calls
 * invalidate(), which drops that cache.
 */
#include "TolvaneKit/views/chat/MarkdownTableLayout.h"

#include <QtWidgets/QWidget>

namespace tolvane {

MarkdownTableLayout::Metrics MarkdownTableLayout::Metrics::make(int columnCount, std::vector<int> columnWidths,
                                                                std::vector<int> cellHeights)
{
    columnCount = std::max(1, columnCount);
    Metrics metrics;
    // Rounds up so that a partly filled last row counts: 7 cells in 3 columns give (7 + 3 - 1) / 3
    // = 3 rows. Cell 5 then belongs to row 5 / 3 = 1.
    const size_t rows = cellHeights.empty() ? 0 : (cellHeights.size() + size_t(columnCount) - 1) / size_t(columnCount);
    metrics.rowHeights.assign(rows, 0);
    for (size_t i = 0; i < cellHeights.size(); ++i) {
        int& row = metrics.rowHeights[i / size_t(columnCount)];
        row = std::max(row, cellHeights[i]);
    }
    metrics.columnWidths = std::move(columnWidths);
    metrics.cellHeights = std::move(cellHeights);
    return metrics;
}

MarkdownTableLayout::MarkdownTableLayout(int columnCount, int maximumColumnWidth, QWidget* parent)
    : QLayout(parent)
    , m_columnCount(std::max(1, columnCount))
    , m_maximumColumnWidth(maximumColumnWidth)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

// The layout owns its items and QLayout does not delete them, so they have to go while m_items
// still exists.
MarkdownTableLayout::~MarkdownTableLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void MarkdownTableLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* MarkdownTableLayout::itemAt(int index) const
{
    // QLayout's callers step through the items until they get null, so an index past the end must
    // return it.
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* MarkdownTableLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

void MarkdownTableLayout::invalidate()
{
    m_cache.reset();
    QLayout::invalidate();
}

// Widths need a complete pass first, because a wrapped cell's height depends on the final width of
// its column.
MarkdownTableLayout::Metrics MarkdownTableLayout::measure() const
{
    std::vector<int> widths(size_t(m_columnCount), 0);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        int& column = widths[size_t(i % m_columnCount)];
        // With a cap of 300, hints of 120, 450 and 200 in one column give 120, then 300, then 300.
        column = std::min(m_maximumColumnWidth, std::max(column, m_items[i]->sizeHint().width()));
    }
    std::vector<int> heights;
    heights.reserve(size_t(m_items.size()));
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        QLayoutItem* item = m_items[i];
        const int width = widths[size_t(i % m_columnCount)];
        heights.push_back(item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height());
    }
    return Metrics::make(m_columnCount, std::move(widths), std::move(heights));
}

const MarkdownTableLayout::Metrics& MarkdownTableLayout::metrics() const
{
    if (!m_cache) m_cache = measure();
    return *m_cache;
}

QSize MarkdownTableLayout::sizeHint() const
{
    const Metrics& m = metrics();
    int width = 0;
    int height = 0;
    for (int w : m.columnWidths) width += w;
    for (int h : m.rowHeights) height += h;
    if (m.cellHeights.empty()) return {0, 0};
    return {width, height};
}

// Equal to the hint, so the layout never asks for less than the full table.
QSize MarkdownTableLayout::minimumSize() const
{
    return sizeHint();
}

// Only the top left corner of rect matters for the cells; its width and height do not stretch or
// shrink them.
void MarkdownTableLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const Metrics& m = metrics();
    int y = rect.top();
    for (size_t row = 0; row < m.rowHeights.size(); ++row) {
        int x = rect.left();
        for (int column = 0; column < m_columnCount; ++column) {
            const qsizetype index = qsizetype(row) * m_columnCount + column;
            // The last row may be short: 7 items in 3 columns leave indexes 7 and 8 without a
            // cell.
            if (index < m_items.size())
                m_items[index]->setGeometry(QRect(x, y, m.columnWidths[size_t(column)], m.rowHeights[row]));
            x += m.columnWidths[size_t(column)];
        }
        y += m.rowHeights[row];
    }
}

} // namespace tolvane
