/*
 * Places widgets in rows that wrap at a given width. One pure function works out the origins and
 * the total size from a list of size hints; the size hint, the height for a width and the final
 * placement go through it, so they agree for the same items and width. Empty items, such as hidden
 * widgets, are skipped, and the hints are asked for anew on each call.
 */
#include "TolvaneKit/views/askcards/AskCardFlowLayout.h"

#include <QtWidgets/QWidget>

#include <limits>

namespace tolvane {

AskCardFlowLayout::Arrangement AskCardFlowLayout::arrange(const QList<QSize>& sizes, int width, int spacing)
{
    const qint64 limit = width < 0 ? std::numeric_limits<qint64>::max() : width;
    qint64 x = 0;
    int y = 0;
    int rowHeight = 0;
    qint64 widest = 0;
    Arrangement result;
    for (const QSize& size : sizes) {
        // The x > 0 test lets an item wider than the limit stay at a row's start. With widths 50
        // and 60, spacing 8 and width 100, the second would end at 118, so it opens a new row.
        if (x > 0 && x + size.width() > limit) {
            y += rowHeight + spacing;
            rowHeight = 0;
            x = 0;
        }
        result.origins.append(QPoint(int(x), y));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
        widest = std::max(widest, x - spacing);
    }
    result.size = sizes.isEmpty() ? QSize(0, 0) : QSize(int(widest), y + rowHeight);
    return result;
}

AskCardFlowLayout::AskCardFlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

AskCardFlowLayout::~AskCardFlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void AskCardFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* AskCardFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

QList<QSize> AskCardFlowLayout::sizes() const
{
    QList<QSize> out;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) out.append(item->sizeHint());
    return out;
}

QSize AskCardFlowLayout::sizeHint() const
{
    return arrange(sizes(), -1, m_gap).size;
}

QSize AskCardFlowLayout::minimumSize() const
{
    QSize widest(0, 0);
    for (const QSize& size : sizes()) widest = widest.expandedTo(size);
    return widest;
}

int AskCardFlowLayout::heightForWidth(int width) const
{
    return arrange(sizes(), width, m_gap).size.height();
}

void AskCardFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) shown.append(item);
    // sizes() skips the same items as the loop above, so origin i belongs to shown item i.
    const Arrangement arrangement = arrange(sizes(), rect.width(), m_gap);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown.at(i)->setGeometry(QRect(rect.topLeft() + arrangement.origins.at(i), shown.at(i)->sizeHint()));
}

} // namespace tolvane
