/*
 * Turns the kind of a mark's edge line into its colour; only the brand ring uses the brand passed
 * in, and the width plays no part.
 */
#include "TolvaneKit/components/cli/CLIMarkEdge.h"

#include "TolvaneKit/components/cli/CLIMarkFill.h"

namespace tolvane {

QColor CLIMarkEdge::color(const QColor& brand) const
{
    switch (kind) {
    case CLIMarkEdgeKind::none: return QColor(Qt::transparent);
    case CLIMarkEdgeKind::lightHairline: return CLIMarkFill::withOpacity(QColor(Qt::white), 0.5);
    case CLIMarkEdgeKind::brandRing: return CLIMarkFill::withOpacity(brand, 0.45);
    }
    return QColor(Qt::transparent);
}

} // namespace tolvane
