/*
 * Turns a rearranged flash list into the body to send and the rows to show meanwhile. Both results
 * come from the same sequence helper, so the order shown matches the order sent.
 */
#include "TolvaneKit/models/helpermodels/HelperModelOrderLogic.h"

#include "TolvaneKit/models/helpermodels/HelperModelRules.h"

#include <QtCore/QSet>

namespace tolvane::HelperModelOrderLogic {

namespace {

/// The flash rows in the given order, then the other tiers in helper order;
/// the first row of each key wins.
QList<HelperModelRow> helperOrderSequence(const QList<HelperModelRow>& flashRows, const QList<HelperModelRow>& allRows)
{
    QList<HelperModelRow> out;
    QSet<QString> seen;
    for (const HelperModelRow& row : flashRows) {
        const QString key = row.rowKey();
        if (seen.contains(key)) continue;
        seen.insert(key);
        out.append(row);
    }
    for (const HelperModelRow& row : HelperModelRules::sortedAllRows(allRows)) {
        // Flash rows are taken from `flashRows` alone; one present only in `allRows` is left out,
        // so callers must pass the complete flash list.
        if (row.isFlash()) continue;
        const QString key = row.rowKey();
        if (seen.contains(key)) continue;
        seen.insert(key);
        out.append(row);
    }
    return out;
}

} // namespace

QList<HelperModelRow> moveFlashRows(const QList<HelperModelRow>& rows, qsizetype from, qsizetype to)
{
    const qsizetype n = rows.size();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return rows;
    QList<HelperModelRow> out = rows;
    const HelperModelRow moved = out.takeAt(from);
    // `to` is the final index, after the removal: moving A from 0 to 2 in A, B, C leaves B, C and
    // then gives B, C, A.
    out.insert(to, moved);
    return out;
}

HelperModelReorderBody buildReorderBody(const QList<HelperModelRow>& flashRows, const QList<HelperModelRow>& allRows)
{
    HelperModelReorderBody body;
    for (const HelperModelRow& row : helperOrderSequence(flashRows, allRows)) body.order.append({row.cli, row.id});
    return body;
}

QList<HelperModelRow> applyOptimisticOrder(const QList<HelperModelRow>& flashRows, const QList<HelperModelRow>& allRows)
{
    QList<HelperModelRow> out = helperOrderSequence(flashRows, allRows);
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Distinct ranks on every row make a later sort in helper order reproduce this sequence,
        // whatever the priorities are.
        out[i].rank = i + 1;
        out[i].userOrdered = true;
    }
    return out;
}

} // namespace tolvane::HelperModelOrderLogic
