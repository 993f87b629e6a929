/*
 * Splits a rail row into logo, text column and menu, and paints the logo, pin badge and text from
 * that split. Layout and paint are separate so that a caller can keep the geometry and paint it
 * many times, with the painter moved to the row's place. The text column's inner pieces are
 * relative to its own corner. A height-only path repeats the same arithmetic and has to change
 * along with the layout.
 */
#include "TolvaneKit/components/rail/SessionRailRowLayout.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/rail/SessionRailRowMetrics.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace tolvane {

namespace {
constexpr double railRowLayoutBadgeSymbol = 9;
constexpr double railRowLayoutBadgePadding = 3;
} // namespace

SessionRailRowLayout::Geometry SessionRailRowLayout::layout(const CompactSessionRailRow& row, const QRectF& rect,
                                                            bool narrow, const QDateTime& now)
{
    return layout(row, rect, narrow, now, row.shownRelativeTime(now));
}

// Takes the shown time ready-made, so a caller that caches it does not have it worked out twice.
// The height of `rect` is ignored; the row's height comes out of the content, which is why the
// delegate can pass zero.
SessionRailRowLayout::Geometry SessionRailRowLayout::layout(const CompactSessionRailRow& row, const QRectF& rect,
                                                            bool narrow, const QDateTime& now, const QString& shownTime)
{
    namespace M = SessionRailRowMetrics;
    Geometry g;
    g.narrow = narrow;
    const double top = rect.top() + M::verticalPadding;
    const double menuW = M::menuWidth(narrow);
    const double logo = M::logoSize(narrow);
    const double mainW = std::max(0.0, rect.width() - menuW - 2);
    g.logo = QRectF(rect.left(), top, logo, logo);
    const double textLeft = rect.left() + logo + M::logoSpacing(narrow);
    // Clamped so that a row too narrow for its logo and menu gets an empty text column, not a
    // negative width. If the menu took 24 and the logo with its spacing 36, a row of 284 would
    // leave 284 - 24 - 2 - 36 = 222.
    const double textW = std::max(0.0, rect.left() + mainW - textLeft);
    g.compact = CompactSessionRailRowPainter::layout(row, textW, now, shownTime);
    g.text = QRectF(textLeft, top + M::textTopInset, textW, g.compact.height);
    g.menu = QRectF(rect.left() + mainW + 2, top - 4, menuW, M::menuHeight);
    // The tallest of the three parts decides. The menu starts 4 above the content's top, so it
    // reaches only its height less 4 below it.
    const double contentH = std::max({logo, M::textTopInset + g.compact.height, M::menuHeight - 4});
    g.row = QRectF(rect.left(), rect.top(), rect.width(), contentH + 2 * M::verticalPadding);
    if (row.model().leadingMarks.contains(SessionRailRowModel::LeadingMark::pin)) {
        // 9 for the symbol plus 3 of padding on both sides makes a 15-point badge, which overhangs
        // the logo's top left corner by 3.
        const double side = railRowLayoutBadgeSymbol + 2 * railRowLayoutBadgePadding;
        g.pinBadge = QRectF(g.logo.left() - 3, g.logo.top() - 3, side, side);
    }
    return g;
}

// Gives the view a row height without building any geometry. The widths must match those in
// `layout` term by term; otherwise rows would overlap or leave gaps once they are drawn.
double SessionRailRowLayout::height(const CompactSessionRailRow& row, double width, bool narrow)
{
    // The widths and heights `layout` works out, without its pieces.
    namespace M = SessionRailRowMetrics;
    const double logo = M::logoSize(narrow);
    const double mainW = std::max(0.0, width - M::menuWidth(narrow) - 2);
    const double textW = std::max(0.0, mainW - logo - M::logoSpacing(narrow));
    const double textH = CompactSessionRailRowPainter::height(row, textW);
    return std::max({logo, M::textTopInset + textH, M::menuHeight - 4}) + 2 * M::verticalPadding;
}

QColor SessionRailRowLayout::pinDiamondColor(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(244, 197, 66) : QColor(138, 90, 0);
}

void SessionRailRowLayout::paintPinBadge(QPainter& painter, const QRectF& rect, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor panel = ConsolePalette::panel.resolve(scheme);
    painter.setPen(Qt::NoPen);
    painter.setBrush(panel);
    painter.drawEllipse(rect);
    painter.setPen(QPen(panel, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so growing the ellipse by half the pen's width puts the
    // whole 1.5 ring outside the disc: a 15-point badge covers 18 in all.
    painter.drawEllipse(rect.adjusted(-0.75, -0.75, 0.75, 0.75));
    SymbolIcon::paint(painter, rect.adjusted(railRowLayoutBadgePadding, railRowLayoutBadgePadding, -railRowLayoutBadgePadding,
                                             -railRowLayoutBadgePadding),
                      QStringLiteral("diamond.fill"), pinDiamondColor(scheme));
    painter.restore();
}

void SessionRailRowLayout::paint(QPainter& painter, const Geometry& g, const CompactSessionRailRow& row, ColorScheme scheme,
                                 const CompactSessionRailRowPainter::Motion& motion, const LogoPainter& logo,
                                 const CompactSessionRailRowPainter::MachineIconPainter& machineIcon)
{
    if (logo) logo(painter, g.logo);
    // Comes after the logo because the badge overlaps its corner and has to lie on top.
    if (g.pinBadge) paintPinBadge(painter, *g.pinBadge, scheme);
    CompactSessionRailRowPainter::paint(painter, g.text.topLeft(), row, g.compact, scheme, motion, machineIcon);
}

} // namespace tolvane
