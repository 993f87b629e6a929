#pragma once
// The flow layout of a hosted model's capability line: items in order, a new
// line when the next item would pass the width (never for the first item of
// a line), `spacing` between items and between lines, items of one line
// sharing its top edge. Measured without a width it is 480 points wide.

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QSize>

#include <optional>

namespace tolvane::ModelChipFlow {

inline constexpr int defaultWidth = 480;

struct Arrangement {
    QList<QPoint> positions;
    int height = 0;
};

Arrangement arrange(const QList<QSize>& items, int width, int spacing);
/// The measured size: the proposed width (480 without one), the arrangement's height.
QSize measure(const QList<QSize>& items, std::optional<int> proposedWidth, int spacing);

} // namespace tolvane::ModelChipFlow
