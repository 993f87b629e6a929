#pragma once
// Draws the workers disclosure of one main session under its rail row from
// the controller's state: the header (a triangle, the counts' short label and,
// while loading, a small spinner), then when open the red failure with a
// "Retry" button and one line per worker (type in the accent, then
// "cli · machine · id" shortened in the middle). The row delegate asks for the
// height, paints into the rows's rectangle and hit-tests presses; no widget
// is made per row or per line.

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/models/organizer/SessionWorkerCounts.h"
#include "TolvaneKit/stores/rail/SessionWorkersDisclosureController.h"

#include <QtCore/QRectF>

#include <optional>

class QPainter;

namespace tolvane {

class SessionWorkersDisclosurePainter {
public:
    enum class Part { header, retry };

    struct Input {
        SessionWorkersDisclosureController::State state;
        SessionWorkerCounts counts;
        /// The rail's published width, when known.
        std::optional<double> railWidth;
        ColorScheme scheme = ColorScheme::light;
    };

    static constexpr double headerHeight = 18;
    static constexpr double lineHeight = 15;
    static constexpr double spacing = 4;

    /// 44 on a rail narrower than 380, else (and without a width) 52.
    static double leadingInset(std::optional<double> railWidth);
    /// The header text: "▾ " or "▸ " and the short label.
    static QString headerText(const Input& input);
    /// The worker line's text: cli · machine · id.
    static QString lineText(const SessionWorker& worker);
    /// The whole height the disclosure takes.
    static double height(const Input& input);

    /// The rectangle of `part` inside `bounds`, none when it is not shown.
    static std::optional<QRectF> rectOf(Part part, const Input& input, const QRectF& bounds);
    /// What a press at `point` hits.
    static std::optional<Part> hitTest(const Input& input, const QRectF& bounds, const QPointF& point);

    /// Paints the disclosure into `bounds`; `spinnerPhase` turns the loading spinner (0…1).
    static void paint(QPainter& painter, const Input& input, const QRectF& bounds, double spinnerPhase = 0);
};

} // namespace tolvane
