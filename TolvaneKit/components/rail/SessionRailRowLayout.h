#pragma once
// One whole row of the session rail: the row label (the caller's logo with
// the pin badge of a pinned row, beside the compact row) and, at the right,
// a fixed column for the row's actions menu. Narrow rows (rail below 380
// points) use a 36-point logo, an 8-point gap and a 32-point menu column;
// wide rows 42, 10 and 36. The row is padded 6 points above and below.

#include "TolvaneKit/components/rail/CompactSessionRailRowPainter.h"

#include <functional>

namespace tolvane {

class SessionRailRowLayout {
public:
    /// Draws the row's logo into a square of the given side.
    using LogoPainter = std::function<void(QPainter&, const QRectF&)>;

    struct Geometry {
        bool narrow = false;
        QRectF row;   ///< the whole padded row
        QRectF logo;  ///< logo square
        QRectF text;  ///< origin and width of the compact row
        QRectF menu;  ///< actions-menu column
        std::optional<QRectF> pinBadge;
        CompactSessionRailRowPainter::Layout compact;
    };

    /// Lays a row out in `rect` (its height is ignored; the geometry's
    /// `row` has the row's own height).
    static Geometry layout(const CompactSessionRailRow& row, const QRectF& rect, bool narrow, const QDateTime& now);
    /// The same with the shown relative time already worked out.
    static Geometry layout(const CompactSessionRailRow& row, const QRectF& rect, bool narrow, const QDateTime& now,
                           const QString& shownTime);
    /// The height of a row at a width (the layout's, without laying the row out).
    static double height(const CompactSessionRailRow& row, double width, bool narrow);

    static void paint(QPainter& painter, const Geometry& geometry, const CompactSessionRailRow& row, ColorScheme scheme,
                      const CompactSessionRailRowPainter::Motion& motion, const LogoPainter& logo,
                      const CompactSessionRailRowPainter::MachineIconPainter& machineIcon = {});

    /// The pin badge: "diamond.fill" at 9 points on a panel-coloured disc
    /// with a ring, moved up and to the leading side of the logo's corner.
    static void paintPinBadge(QPainter& painter, const QRectF& rect, ColorScheme scheme);
    static QColor pinDiamondColor(ColorScheme scheme);
};

} // namespace tolvane
