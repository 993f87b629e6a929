/*
 * Arranges items in a row or a stack, decided by comparing rowWidth() with the width on offer.
 * heightForWidth and setGeometry make the same comparison, so the height promised to the parent
 * matches the arrangement that follows. Both work from visibleItems(), which leaves out hidden
 * pills.
 */
#include "TolvaneKit/views/clisignin/CLISignInPillRow.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace tolvane {

CLISignInPillRow::CLISignInPillRow(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
CLISignInPillRow::~CLISignInPillRow()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void CLISignInPillRow::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* CLISignInPillRow::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// Ownership passes to the caller. An index out of range gives null, which Qt relies on when it
// walks a layout.
QLayoutItem* CLISignInPillRow::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QLayoutItem*> CLISignInPillRow::visibleItems() const
{
    QList<QLayoutItem*> out;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) out.append(item);
    return out;
}

int CLISignInPillRow::rowWidth() const
{
    const QList<QLayoutItem*> items = visibleItems();
    int width = 0;
    for (QLayoutItem* item : items) width += item->sizeHint().width();
    // Pills of 60, 80 and 50 need 190 + 16 = 206; with no items the gap count stays at 0, not -1.
    return width + gap * std::max<int>(0, int(items.size()) - 1);
}

QSize CLISignInPillRow::sizeHint() const
{
    int height = 0;
    for (QLayoutItem* item : visibleItems()) height = std::max(height, item->sizeHint().height());
    return {rowWidth(), height};
}

QSize CLISignInPillRow::minimumSize() const
{
    const QList<QLayoutItem*> items = visibleItems();
    int width = 0;
    for (QLayoutItem* item : items) width = std::max(width, item->sizeHint().width());
    // As narrow as the widest pill, with the height the stack then needs.
    return {width, heightForWidth(width)};
}

int CLISignInPillRow::heightForWidth(int width) const
{
    const QList<QLayoutItem*> items = visibleItems();
    if (rowWidth() <= width) return sizeHint().height();
    int height = 0;
    for (QLayoutItem* item : items) height += item->sizeHint().height();
    return height + gap * std::max<int>(0, int(items.size()) - 1);
}

void CLISignInPillRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> items = visibleItems();
    // A width equal to rowWidth() still fits: 206 gives a row, 205 a stack.
    m_stacked = rowWidth() > rect.width();
    if (!m_stacked) {
        int x = rect.x();
        for (QLayoutItem* item : items) {
            const QSize size = item->sizeHint();
            item->setGeometry(QRect(QPoint(x, rect.y() + (rect.height() - size.height()) / 2), size));
            x += size.width() + gap;
        }
        return;
    }
    int y = rect.y();
    for (QLayoutItem* item : items) {
        const QSize size = item->sizeHint();
        // A pill wider than the layout is narrowed to it.
        item->setGeometry(QRect(QPoint(rect.x(), y), QSize(std::min(size.width(), rect.width()), size.height())));
        y += size.height() + gap;
    }
}

} // namespace tolvane
