#pragma once
// Turning a new order of the "flash" rows into what is sent and what is shown:
// a move of one row, the reorder body (the flash rows in their new order,
// then every other tier in helper order, no key twice) and the optimistic
// list (the same sequence ranked 1…n and marked as the owner's order).

#include "TolvaneKit/models/helpermodels/HelperModelBodies.h"
#include "TolvaneKit/models/helpermodels/HelperModelRow.h"

#include <QtCore/QList>

namespace tolvane::HelperModelOrderLogic {

/// The row at `from` moved to position `to`; out-of-range or equal indices
/// give the rows unchanged.
QList<HelperModelRow> moveFlashRows(const QList<HelperModelRow>& rows, qsizetype from, qsizetype to);
HelperModelReorderBody buildReorderBody(const QList<HelperModelRow>& flashRows, const QList<HelperModelRow>& allRows);
QList<HelperModelRow> applyOptimisticOrder(const QList<HelperModelRow>& flashRows, const QList<HelperModelRow>& allRows);

} // namespace tolvane::HelperModelOrderLogic
