/*
 * Follows one row dragged through the list and works out where it would land. While at rest,
 * `takeFrames` stores the rows' frames; the first `updateDrag` fixes the dragged row's index and
 * centre, and each move then turns the offset into a target index by a binary search over the
 * cached midpoints. `insertionSlot` reads that target for the drop indicator, and `finishDrag`
 * applies it and returns the state to rest.
 */
#include "TolvaneKit/models/helpermodels/HelperModelDragState.h"

#include "TolvaneKit/models/helpermodels/HelperModelOrderLogic.h"

#include <algorithm>

namespace tolvane {

namespace {

/// `row.rowKey() == key`, without making the key.
bool helperDragKeyIs(const HelperModelRow& row, const QString& key)
{
    // The length is compared first, which keeps the index and both slices in range. Splitting at
    // the known CLI length lets an id hold colons: "ab:x:y" matches CLI "ab" with id "x:y".
    return key.size() == row.cli.size() + 1 + row.id.size() && key.at(row.cli.size()) == QLatin1Char(':')
           && QStringView(key).first(row.cli.size()) == row.cli && QStringView(key).sliced(row.cli.size() + 1) == row.id;
}

qsizetype helperDragIndexOf(const QList<HelperModelRow>& rows, const QString& key)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (helperDragKeyIs(rows.at(i), key)) return i;
    return -1;
}

} // namespace

bool HelperModelDragState::takeFrames(const QHash<QString, QRectF>& latest)
{
    // Refusing here keeps `frames` in step with the midpoints cached from it for the running drag.
    if (draggingKey) return false;
    frames = latest;
    return true;
}

const QStringList& HelperModelDragState::keysOf(const QList<HelperModelRow>& flashRows)
{
    // `draggingKey` is still unset on a drag's first move, so that call always rebuilds from the
    // current frames. A changed row count rebuilds mid-drag too, and the index of -1 makes
    // `updateDrag` look the row up again.
    if (!draggingKey || m_keys.size() != flashRows.size()) {
        m_keys.clear();
        m_keys.reserve(flashRows.size());
        for (const HelperModelRow& row : flashRows) m_keys.append(row.rowKey());
        m_draggedIndex = -1;
        // Frames do not change while a drag runs: each row's resting midpoint is looked up once.
        m_midpoints.clear();
        m_midpoints.reserve(m_keys.size());
        for (const QString& key : std::as_const(m_keys)) {
            const auto frame = frames.constFind(key);
            // A row without a frame keeps an empty place, so this list stays parallel to `m_keys`;
            // only the sorted list leaves it out.
            m_midpoints.append(frame == frames.constEnd() ? std::nullopt : std::optional<double>(frame->center().y()));
        }
        m_sortedMidpoints.clear();
        m_sortedMidpoints.reserve(m_midpoints.size());
        for (const std::optional<double>& mid : std::as_const(m_midpoints))
            if (mid) m_sortedMidpoints.append(*mid);
        std::sort(m_sortedMidpoints.begin(), m_sortedMidpoints.end());
    }
    return m_keys;
}

void HelperModelDragState::updateDrag(const QString& rowKey, double translationHeight, const QList<HelperModelRow>& flashRows)
{
    const QStringList& keys = keysOf(flashRows);
    // The dragged row's place and resting centre, looked up on its first move.
    if (m_draggedIndex < 0 || !draggingKey || *draggingKey != rowKey) {
        const qsizetype found = keys.indexOf(rowKey);
        if (found < 0) return;
        const auto own = frames.constFind(rowKey);
        // At rest, an unknown row or one without a frame leaves before `draggingKey` is set, so no
        // drag starts.
        if (own == frames.constEnd()) return;
        m_draggedIndex = found;
        m_draggedCentreY = own->center().y();
        draggingKey = rowKey;
    }
    const qsizetype f = m_draggedIndex;
    dragOffsetY = translationHeight;
    const double moved = m_draggedCentreY + translationHeight;
    // The rows whose resting midpoint is strictly less than the moved centre, the dragged row's own left out.
    qsizetype passed = std::lower_bound(m_sortedMidpoints.cbegin(), m_sortedMidpoints.cend(), moved) - m_sortedMidpoints.cbegin();
    if (const std::optional<double>& own = m_midpoints.at(f); own && *own < moved) --passed;
    targetIndex = std::min(passed, flashRows.size() - 1);
}

std::optional<QList<HelperModelRow>> HelperModelDragState::finishDrag(const QString& rowKey,
                                                                      const QList<HelperModelRow>& flashRows)
{
    const qsizetype f = helperDragIndexOf(flashRows, rowKey);
    // Copied before `reset` clears it; resetting ahead of the checks ends the drag even when
    // nothing moves.
    const std::optional<qsizetype> target = targetIndex;
    reset();
    if (f < 0 || !target || *target == f) return std::nullopt;
    return HelperModelOrderLogic::moveFlashRows(flashRows, f, *target);
}

std::optional<qsizetype> HelperModelDragState::insertionSlot(const QList<HelperModelRow>& flashRows) const
{
    if (!draggingKey || flashRows.isEmpty()) return std::nullopt;
    // The dragged row's place found on its first move, checked against these rows.
    qsizetype f = m_keys.size() == flashRows.size() && m_draggedIndex >= 0 && m_draggedIndex < m_keys.size()
                          && m_keys.at(m_draggedIndex) == *draggingKey
                      ? m_draggedIndex
                      : -1;
    if (f < 0 || !helperDragKeyIs(flashRows.at(f), *draggingKey)) f = helperDragIndexOf(flashRows, *draggingKey);
    if (f < 0 || !targetIndex || *targetIndex == f) return std::nullopt;
    // The target is an index in the list without the dragged row, while the gap is counted with
    // that row still in place. Row 0 with target 1 gives gap 2, below row 1; row 2 with target 0
    // gives gap 0.
    return f > *targetIndex ? *targetIndex : *targetIndex + 1;
}

void HelperModelDragState::reset()
{
    draggingKey.reset();
    dragOffsetY = 0;
    targetIndex.reset();
    m_draggedIndex = -1;
}

} // namespace tolvane
