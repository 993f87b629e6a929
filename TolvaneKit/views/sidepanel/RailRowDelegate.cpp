/*
 * Measures and paints one side panel row as a card with a title, an optional report and an
 * optional foot. Both sizeHint and paint go through railGeometry, which wraps the text and adds up
 * the height. paint then walks down the card with y in the same steps, so a gap or font changed in
 * one of the two must change in the other, or the text no longer fits its card.
 */
#include "TolvaneKit/views/sidepanel/RailRowDelegate.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/views/sidepanel/RailCard.h"
#include "TolvaneKit/views/sidepanel/RailRowModel.h"
#include "TolvaneKit/views/sidepanel/RailStatePill.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>

namespace tolvane {

namespace {

constexpr int kRailSymbolSize = 18;
constexpr int kRailSymbolGap = 10;

QFont railTitleFont() { return DesignFont::system(15); }
QFont railReportFont() { return DesignFont::system(12.5); }
QFont railFootFont() { return DesignFont::system(12); }

/// Lines of `text` wrapped at `width`, at most `maxLines`, the last elided.
QStringList railWrapped(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines;
    if (width <= 0) return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The line's length is settled only once it has a width, so this must come before
        // textLength is read.
        line.setLineWidth(width);
        if (lines.size() + 1 == maxLines) {
            // The last allowed line takes all the remaining text, not just what wraps there, so
            // the ellipsis shows that more follows. With maxLines 2 and a text of five lines, the
            // first is kept and the other four are elided into one. simplified turns line breaks
            // into spaces.
            const QString rest = text.mid(line.textStart());
            lines.append(QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // Empty text still counts as one line, so an empty title keeps its height.
    if (lines.isEmpty()) lines.append(QString());
    return lines;
}

// The result of one measurement. textLeft counts from the card's padded left edge, not from the
// row's, and height covers the card with its padding but not the gap below it.
struct RailRowGeometry {
    double textLeft = 0;
    double textWidth = 0;
    double headTextWidth = 0;
    QStringList titleLines;
    QStringList reportLines;
    double height = 0;
};

RailRowGeometry railGeometry(const RailRow& row, int width)
{
    RailRowGeometry g;
    const double inner = width - row.indent - 2 * RailCard::padding;
    // A symbol takes 18 + 10 = 28, so an inner width of 260 leaves 232 for the text.
    g.textLeft = row.symbol.isEmpty() ? 0 : kRailSymbolSize + kRailSymbolGap;
    // The floor of 10 holds for a narrow or deeply indented row; with a width of zero or less
    // railWrapped would return no lines.
    g.textWidth = std::max(10.0, inner - g.textLeft);
    g.headTextWidth = g.textWidth;
    // A pill on the head narrows the title only: from 232, a pill 70 wide and the gap of 8 leave
    // 154. The report starts below the pill and keeps the full width.
    if (row.pill && row.pillOnHead) g.headTextWidth = std::max(10.0, g.textWidth - RailStatePill::size(*row.pill).width() - 8);
    g.titleLines = railWrapped(row.title, railTitleFont(), g.headTextWidth, std::max(1, row.titleLines));
    if (!row.report.isEmpty()) g.reportLines = railWrapped(row.report, railReportFont(), g.textWidth, 2);
    double h = QFontMetricsF(railTitleFont()).lineSpacing() * g.titleLines.size();
    // Title and pill stand side by side, so the taller of them counts and not their sum.
    if (row.pill && row.pillOnHead) h = std::max(h, double(RailStatePill::size(*row.pill).height()));
    if (!g.reportLines.isEmpty()) h += 4 + QFontMetricsF(railReportFont()).lineSpacing() * g.reportLines.size();
    if (row.showFoot) {
        double foot = QFontMetricsF(railFootFont()).lineSpacing();
        if (row.pill && !row.pillOnHead) foot = std::max(foot, double(RailStatePill::size(*row.pill).height()));
        h += 4 + foot;
    }
    // Rounded up, because cardHeight converts to int and a fraction cut off there would make the
    // row too short.
    g.height = std::ceil(h + 2 * RailCard::padding);
    return g;
}

} // namespace

int RailRowDelegate::cardHeight(const RailRow& row, int width)
{
    return int(railGeometry(row, width).height);
}

QSize RailRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RailRow row = index.data(RailRowModel::RowRole).value<RailRow>();
    const int width = std::max(120, option.rect.width());
    // The gap belongs to the row but not to the card, so paint leaves it empty as the space
    // between cards.
    return QSize(width, cardHeight(row, width) + rowGap);
}

void RailRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RailRow row = index.data(RailRowModel::RowRole).value<RailRow>();
    const QWidget* widget = option.widget;
    const RailRowGeometry g = railGeometry(row, option.rect.width());
    const QRectF card(option.rect.x() + row.indent, option.rect.y(), option.rect.width() - row.indent, g.height);
    // The view paints its rows with one painter, so the pen, font and hints set here must not
    // reach the next row.
    painter->save();
    RailCard::paint(*painter, card, widget);
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = RedesignPalette::accent.resolve(widget);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(focus, 1.5));
        painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), RailCard::cornerRadius, RailCard::cornerRadius);
    }
    const QColor muted = RedesignPalette::muted.resolve(widget);
    const QColor text = RedesignPalette::text.resolve(widget);
    const double left = card.x() + RailCard::padding;
    double y = card.y() + RailCard::padding;
    if (!row.symbol.isEmpty())
        SymbolIcon::paint(*painter, QRectF(left, y + 1, kRailSymbolSize, kRailSymbolSize), row.symbol, muted);
    const double textLeft = left + g.textLeft;

    QFont titleFont = railTitleFont();
    titleFont.setStrikeOut(row.done);
    painter->setFont(titleFont);
    painter->setPen(row.done ? muted : text);
    const QFontMetricsF titleMetrics(titleFont);
    const double titleTop = y;
    for (const QString& line : g.titleLines) {
        // drawText places the baseline, so the ascent is added to the top of the line.
        painter->drawText(QPointF(textLeft, y + titleMetrics.ascent()), line);
        y += titleMetrics.lineSpacing();
    }
    if (row.pill && row.pillOnHead) {
        // The pill ends at the right edge of the full text width, in the space that headTextWidth
        // kept free.
        const QSize pill = RailStatePill::size(*row.pill);
        RailStatePill::paint(*painter, QPointF(textLeft + g.textWidth - pill.width(), titleTop), *row.pill,
                             row.pillTint.resolve(widget));
        // Mirrors the maximum in railGeometry: beside a lower title the pill decides where the
        // report or foot starts.
        y = std::max(y, titleTop + pill.height());
    }
    if (!g.reportLines.isEmpty()) {
        y += 4;
        painter->setFont(railReportFont());
        painter->setPen(muted);
        const QFontMetricsF m(railReportFont());
        for (const QString& line : g.reportLines) {
            painter->drawText(QPointF(textLeft, y + m.ascent()), line);
            y += m.lineSpacing();
        }
    }
    if (row.showFoot) {
        y += 4;
        const QFontMetricsF m(railFootFont());
        double footHeight = m.lineSpacing();
        double right = textLeft + g.textWidth;
        if (row.pill && !row.pillOnHead) {
            const QSize pill = RailStatePill::size(*row.pill);
            // A pill 20 high beside text 15 high makes the foot 20 high; the text then sits 2.5
            // lower and the pill starts at the foot's top.
            footHeight = std::max(footHeight, double(pill.height()));
            RailStatePill::paint(*painter, QPointF(right - pill.width(), y + (footHeight - pill.height()) / 2), *row.pill,
                                 row.pillTint.resolve(widget));
            // From here on right is the end of the space still free for footLeft.
            right -= pill.width() + 6;
        }
        painter->setFont(railFootFont());
        // Helper rows are known by their accessibleId alone, so a changed id would turn their foot
        // from dim to muted.
        painter->setPen(row.accessibleId == QLatin1String("rail-helper-row") ? RedesignPalette::dim.resolve(widget) : muted);
        const double baseline = y + (footHeight - m.height()) / 2 + m.ascent();
        const double rightWidth = m.horizontalAdvance(row.footRight);
        if (!row.footRight.isEmpty()) {
            if (row.pill && !row.pillOnHead) {
                // Pages and questions: the time leads, the pill trails.
                painter->drawText(QPointF(textLeft, baseline), row.footRight);
            } else {
                painter->drawText(QPointF(right - rightWidth, baseline), row.footRight);
                right -= rightWidth + 6;
            }
        }
        // Drawn last, because the elision needs the final right edge. What the pill or the time
        // took, with its gap of 6, is already off, and the floor of 0 covers a foot with no space
        // left.
        if (!row.footLeft.isEmpty())
            painter->drawText(QPointF(textLeft, baseline),
                              m.elidedText(row.footLeft, Qt::ElideRight, std::max(0.0, right - textLeft)));
    }
    painter->restore();
}

} // namespace tolvane
