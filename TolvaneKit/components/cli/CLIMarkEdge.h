#pragma once
// The thin line around a CLI brand mark whose art fills its box.

#include <QtGui/QColor>

namespace tolvane {

enum class CLIMarkEdgeKind { none, lightHairline, brandRing };

struct CLIMarkEdge {
    CLIMarkEdgeKind kind = CLIMarkEdgeKind::none;
    /// Points.
    double lineWidth = 0;

    /// Width above 0 and kind not none.
    bool hasEdge() const { return lineWidth > 0 && kind != CLIMarkEdgeKind::none; }
    /// Clear for none, white at 0.5 for lightHairline, the brand colour at
    /// 0.45 for brandRing.
    QColor color(const QColor& brand) const;

    friend bool operator==(const CLIMarkEdge&, const CLIMarkEdge&) = default;
};

} // namespace tolvane
