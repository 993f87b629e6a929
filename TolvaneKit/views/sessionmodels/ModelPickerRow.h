#pragma once
// One hosted model as a list row, painted: the provider line (with the
// subscription badge when the model has one), the display name (semibold,
// wrapping), the id (monospaced, wrapping), the capability line (price text,
// then one capsule per capability label, in a `ModelChipFlow` with 5 points of
// spacing) and a check mark when selected. 6 points above and below, 8 between
// the text column and the mark. Heights are measured for a width.

#include "TolvaneKit/models/OpenRouterModel.h"

#include <QtCore/QRect>

class QPainter;
class QWidget;

namespace tolvane::ModelPickerRow {

struct Look {
    bool selected = false;
    bool highlighted = false;
};

int height(const OpenRouterModel& model, int width);
void paint(QPainter& painter, const QRect& rect, const OpenRouterModel& model, Look look, const QWidget* colors);
/// The capability line's items (price text, then chips) as sizes.
QList<QSize> capabilityItems(const OpenRouterModel& model);

} // namespace tolvane::ModelPickerRow
