/*
 * Draws the rows of the settings search list by hand and measures them for the view. Painting and
 * measuring go through the same text helper, which draws when given a painter and otherwise just
 * returns the height. Both walk a result in the same order: label, place, help, then the value if
 * there is one. A change of font, gap, inset or line limit in one of them has to be repeated in
 * the other, or rows get clipped or gain empty space.
 */
#include "TolvaneKit/views/settings/SettingsV2SearchDelegate.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/views/settings/SettingsV2SearchModel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>

namespace tolvane {

namespace {

// Space between the card's edge and its text. Painting applies it at the left and top and takes it
// off the width twice; measuring counts it twice in both directions.
constexpr int kSearchRowPadding = 10;
constexpr int kSearchLineGap = 3;

/// Lays `text` out in `width` over at most `maxLines` lines, the query marked; returns the height used.
qreal searchLayoutText(QPainter* painter, const QString& text, const QFont& font, const QColor& color, const QString& query,
                       QPointF at, qreal width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    // The range counts QString units, which is what FormatRange expects, so it can be copied over
    // without conversion.
    if (const auto range = SettingsV2SearchDelegate::markedRange(text, query)) {
        QTextLayout::FormatRange mark;
        mark.start = range->first;
        mark.length = range->second;
        QColor yellow(255, 214, 10);
        yellow.setAlphaF(0.45);
        mark.format.setBackground(yellow);
        formats.append(mark);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    // Text beyond `maxLines` is never given a line, so it is neither drawn nor counted in the
    // height, and no ellipsis marks the cut.
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // Setting the width is what breaks the text into this line, so it has to come before the
        // height is read. The height then places the following line.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    // Without a painter the call only measures. The returned height is the same either way, which
    // lets `sizeHint` predict what `paint` will use.
    if (painter) {
        painter->setPen(color);
        layout.draw(painter, at, {}, QRectF(at, QSizeF(width, y)));
    }
    return y;
}

} // namespace

// The length is that of the query, not of a separately measured match. For example, "Dark mode"
// searched for "MODE" gives (5, 4).
std::optional<std::pair<int, int>> SettingsV2SearchDelegate::markedRange(const QString& text, const QString& query)
{
    if (query.isEmpty()) return std::nullopt;
    const qsizetype at = text.indexOf(query, 0, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    return std::make_pair(int(at), int(query.size()));
}

void SettingsV2SearchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // Headings take their own short path and return early, so this branch needs its own `restore`
    // to balance the `save` above.
    if (index.data(SettingsV2SearchModel::HeadingRole).toBool()) {
        QFont font = DesignFont::caption2();
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(SystemColors::secondary.resolve(widget));
        painter->drawText(r.adjusted(10, 6, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(SettingsV2SearchModel::LabelRole).toString());
        painter->restore();
        return;
    }
    // The card is inset by 2 at the sides and 1 at top and bottom, which leaves 2 pixels between
    // neighbouring cards. `sizeHint` allows for this with its `- 4` and `+ 2`.
    const QRectF card = QRectF(r).adjusted(2, 1, -2, -1);
    // Selection and hover share one fill. Selection wins when both apply: opacity 0.12 instead of
    // 0.05.
    if (index.data(SettingsV2SearchModel::SelectedRole).toBool() || (option.state & QStyle::State_MouseOver)) {
        QColor fill = SystemColors::blue.resolve(widget);
        fill.setAlphaF(index.data(SettingsV2SearchModel::SelectedRole).toBool() ? 0.12 : 0.05);
        QPainterPath path;
        path.addRoundedRect(card, 9, 9);
        painter->fillPath(path, fill);
    }
    // The cast is unchecked, so the view must use a SettingsV2SearchModel directly. With a proxy
    // model in between, `index.model()` would be another type.
    const QString query = static_cast<const SettingsV2SearchModel*>(index.model())->query();
    const qreal width = card.width() - 2 * kSearchRowPadding;
    QPointF at(card.left() + kSearchRowPadding, card.top() + kSearchRowPadding);
    QFont label = DesignFont::body();
    label.setWeight(QFont::DemiBold);
    const QColor primary = SystemColors::primary.resolve(widget);
    const QColor secondary = SystemColors::secondary.resolve(widget);
    // `at` is passed by value and then moved down by the height used plus the gap, so the next
    // text starts right below this one.
    at.ry() += searchLayoutText(painter, index.data(SettingsV2SearchModel::LabelRole).toString(), label, primary, query, at, width, 1) + kSearchLineGap;
    // The empty query keeps the place line free of marks, even when the section or tab title
    // contains the searched text.
    at.ry() += searchLayoutText(painter, index.data(SettingsV2SearchModel::PlaceRole).toString(), DesignFont::system(11), secondary, QString(), at, width, 1) + kSearchLineGap;
    // No gap is added after the help. The value line brings its own, so a row without a value has
    // no spare gap at the bottom.
    at.ry() += searchLayoutText(painter, index.data(SettingsV2SearchModel::HelpRole).toString(), DesignFont::system(11), secondary, query, at, width, 2);
    const QString value = index.data(SettingsV2SearchModel::ValueRole).toString();
    if (!value.isEmpty()) {
        QFont medium = DesignFont::system(11);
        medium.setWeight(QFont::Medium);
        searchLayoutText(painter, value, medium, secondary, QString(), at + QPointF(0, kSearchLineGap), width, 1);
    }
    painter->restore();
}

QSize SettingsV2SearchDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(SettingsV2SearchModel::HeadingRole).toBool()) return QSize(200, QFontMetrics(DesignFont::caption2()).height() + 10);
    int width = option.rect.width();
    // A visible view gives the real row width through its viewport. Otherwise the width in the
    // option is all there is to go by.
    if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget); view && view->isVisible()) width = view->viewport()->width();
    // Repeats the width computed in `paint`: a 400 pixel row leaves 400 - 4 - 20 = 376 for text.
    // The floor of 120 keeps a very narrow or still unsized view from wrapping the help at almost
    // no width.
    const qreal text = std::max(120, width - 4 - 2 * kSearchRowPadding);
    QFont label = DesignFont::body();
    label.setWeight(QFont::DemiBold);
    qreal h = 2 * kSearchRowPadding + 2;
    // No query is passed, because a background mark does not change the height of a line.
    h += searchLayoutText(nullptr, index.data(SettingsV2SearchModel::LabelRole).toString(), label, {}, {}, {}, text, 1) + kSearchLineGap;
    h += QFontMetrics(DesignFont::system(11)).height() + kSearchLineGap;
    h += searchLayoutText(nullptr, index.data(SettingsV2SearchModel::HelpRole).toString(), DesignFont::system(11), {}, {}, {}, text, 2);
    if (!index.data(SettingsV2SearchModel::ValueRole).toString().isEmpty()) h += QFontMetrics(DesignFont::system(11)).height() + kSearchLineGap;
    // Rounded up, so a fractional line height does not cut off the last row of pixels.
    return QSize(width, int(std::ceil(h)));
}

} // namespace tolvane
