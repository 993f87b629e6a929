/*
 * Measures and paints alert rows for an item view. sizeHint() and paint() both take their geometry
 * from layoutFor(), so the height reserved for a row matches what is drawn, provided both see the
 * same width. layoutFor() stacks the text blocks from top to bottom in coordinates relative to the
 * row, with heights from wrappedHeight(), and paint() shifts them to the row's place in the view.
 * Both functions expect the index to belong directly to an AlertCheckListModel.
 */
#include "TolvaneKit/views/alerts/AlertCheckRow.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/models/alerts/AlertAuditItem.h"
#include "TolvaneKit/views/alerts/AlertCheckListModel.h"
#include "TolvaneKit/views/alerts/AlertVerdictChip.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

namespace tolvane {

namespace {

constexpr int kAlertRowPadX = 12;
constexpr int kAlertRowPadY = 8;
constexpr int kAlertRowGap = 4;

QFont alertRowTitleFont() { return DesignFont::system(11, QFont::Bold); }
QFont alertRowBodyFont() { return DesignFont::footnote(); }
QFont alertRowCaptionFont() { return DesignFont::system(10); }

} // namespace

AlertCheckRow::AlertCheckRow(QObject* parent) : QStyledItemDelegate(parent) {}

// Height of the text wrapped at `width`, capped at maxLines lines; 0 means no cap. With a line
// spacing of 14, five wrapped lines measure 70, and a cap of 3 cuts that to 42. Empty text keeps
// one line of height unless maxLines is 1, so a row without a session line still reserves its
// space.
int AlertCheckRow::wrappedHeight(const QString& text, const QFont& font, int width, int maxLines) const
{
    const QFontMetrics metrics(font);
    if (text.isEmpty()) return maxLines == 1 ? 0 : metrics.height();
    // The separators keep neighbouring numbers apart: width 12 with 3 lines can't give the same
    // key as width 1 with 23.
    const QString key = QString::number(width) + QLatin1Char('\x1f') + QString::number(maxLines) + QLatin1Char('\x1f') + font.key()
                        + QLatin1Char('\x1f') + text;
    if (const auto it = m_heights.constFind(key); it != m_heights.constEnd()) return *it;
    const int full = metrics.boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap, text).height();
    const int height = maxLines > 0 ? qMin(full, metrics.lineSpacing() * maxLines) : full;
    // Bounds the cache by dropping it whole; the heights are simply measured again when next asked
    // for.
    if (m_heights.size() > 4096) m_heights.clear();
    m_heights.insert(key, height);
    return height;
}

AlertCheckRow::Layout AlertCheckRow::layoutFor(const QModelIndex& index, int width) const
{
    const auto* list = qobject_cast<const AlertCheckListModel*>(index.model());
    const AlertAuditItem* item = list ? list->itemAt(index) : nullptr;
    Layout l;
    // At width 380 the inner width is 356. A chip 60 wide leaves 356 - 60 - 8 = 288 for the title
    // and starts at 12 + 356 - 60 = 308, so it ends at the right padding. The lower bounds of 80
    // and 40 keep very narrow rows from giving zero or negative widths.
    const int inner = qMax(80, width - 2 * kAlertRowPadX);
    const QSize chip = item ? AlertVerdictChip::sizeFor(item->check.chipLabel(), AlertVerdictChip::font()) : QSize();
    const int titleWidth = qMax(40, inner - chip.width() - 8);
    int y = kAlertRowPadY;
    const int titleHeight = qMax(wrappedHeight(index.data(AlertCheckListModel::TitleRole).toString(), alertRowTitleFont(), titleWidth, 0),
                                 chip.height());
    l.title = QRect(kAlertRowPadX, y, titleWidth, titleHeight);
    l.chip = QRect(QPoint(kAlertRowPadX + inner - chip.width(), y), chip);
    y += titleHeight + kAlertRowGap;
    const int bodyHeight = wrappedHeight(index.data(AlertCheckListModel::BodyRole).toString(), alertRowBodyFont(), inner, 3);
    l.body = QRect(kAlertRowPadX, y, inner, bodyHeight);
    y += bodyHeight + kAlertRowGap;
    const int sessionHeight = wrappedHeight(index.data(AlertCheckListModel::SessionLineRole).toString(), alertRowCaptionFont(), inner, 2);
    l.session = QRect(kAlertRowPadX, y, inner, sessionHeight);
    y += sessionHeight + kAlertRowGap;
    const int timeHeight = QFontMetrics(DesignFont::caption2()).height();
    l.time = QRect(kAlertRowPadX, y, inner, timeHeight);
    // With block heights of 14, 39, 12 and 12 the tops fall at 8, 26, 69 and 85, and the height is
    // 85 + 12 + 8 = 105.
    l.height = y + timeHeight + kAlertRowPadY;
    return l;
}

QSize AlertCheckRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The option's rectangle may have no width yet when a hint is asked for; then the viewport's
    // width is used, and 380 if that is empty too.
    const int width = option.rect.width() > 0 ? option.rect.width() : view && view->viewport()->width() > 0 ? view->viewport()->width() : 380;
    // The extra pixel is the separator line that paint() draws under the row.
    return {width, layoutFor(index, width).height + 1};
}

void AlertCheckRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* list = qobject_cast<const AlertCheckListModel*>(index.model());
    const AlertAuditItem* item = list ? list->itemAt(index) : nullptr;
    if (!item) return;
    ++m_paints;
    const QWidget* widget = option.widget;
    // Read from the model's role, not from option.state, because the selection lives in
    // AlertCheckModel and not in the view.
    const bool selected = index.data(AlertCheckListModel::SelectedRole).toBool();
    painter->save();
    // For a rectangle 106 high at y 0, the row covers 0 to 104 and the separator takes 105.
    const QRect row = option.rect.adjusted(0, 0, 0, -1);
    painter->fillRect(row, selected ? ConsolePalette::accent.opacity(0.18).resolve(widget) : RedesignPalette::group.resolve(widget));
    painter->fillRect(QRect(row.left(), row.bottom() + 1, row.width(), 1), RedesignPalette::line.resolve(widget));
    const Layout l = layoutFor(index, option.rect.width());
    const QPoint origin = option.rect.topLeft();
    painter->setPen(SystemColors::primary.resolve(widget));
    painter->setFont(alertRowTitleFont());
    painter->drawText(l.title.translated(origin), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item->title);
    AlertVerdictChip::paint(*painter, l.chip.topLeft() + origin, item->check, widget);
    painter->setFont(alertRowBodyFont());
    // The rectangle is at most three lines high, and drawText() clips to it, which is what cuts a
    // longer body.
    painter->drawText(l.body.translated(origin), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item->body);
    painter->setPen(SystemColors::secondary.resolve(widget));
    painter->setFont(alertRowCaptionFont());
    painter->drawText(l.session.translated(origin), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(AlertCheckListModel::SessionLineRole).toString());
    painter->setFont(DesignFont::caption2());
    painter->drawText(l.time.translated(origin), Qt::AlignLeft | Qt::AlignTop, index.data(AlertCheckListModel::TimeRole).toString());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(ConsolePalette::accent.resolve(widget), 1));
        // A one-pixel outline reaches one pixel past the given width and height, so the rectangle
        // shrinks by one to stay inside the row.
        painter->drawRect(row.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

} // namespace tolvane
