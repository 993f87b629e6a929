#pragma once

#include <QtCore/QtGlobal>

namespace tolvane {

/// Turns scroll deltas in points into whole rows, keeping the fraction.
struct TerminalScrollAccumulator {
    double remainder = 0;

    qint64 consume(double deltaY, double rowHeight);
    void reset() { remainder = 0; }
};

} // namespace tolvane
