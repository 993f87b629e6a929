#pragma once
// The state of a drag in the helper list: which row is dragged, its vertical
// offset, where it would land, and the resting frame of every row (in the
// list's own coordinates, keyed by row key). Frames are replaced only at rest,
// so every midpoint a drag compares against is a row's resting position.
// A row's centre passes another row only when that row's midpoint is strictly
// less than the moved centre.

#include "TolvaneKit/models/helpermodels/HelperModelRow.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct HelperModelDragState {
    std::optional<QString> draggingKey;
    double dragOffsetY = 0;
    std::optional<qsizetype> targetIndex;
    QHash<QString, QRectF> frames;

    bool dragging() const { return draggingKey.has_value(); }
    /// Replaces the frames unless a drag runs; true when they were taken.
    bool takeFrames(const QHash<QString, QRectF>& latest);
    void updateDrag(const QString& rowKey, double translationHeight, const QList<HelperModelRow>& flashRows);
    /// The flash rows in their new order, or none when nothing moves; back to rest.
    std::optional<QList<HelperModelRow>> finishDrag(const QString& rowKey, const QList<HelperModelRow>& flashRows);
    /// The gap for the drop indicator (0 above the first row, n below the last), or none.
    std::optional<qsizetype> insertionSlot(const QList<HelperModelRow>& flashRows) const;

private:
    void reset();
    /// The rows' keys, worked out when a drag starts and kept while it runs.
    const QStringList& keysOf(const QList<HelperModelRow>& flashRows);

    QStringList m_keys;
    QList<std::optional<double>> m_midpoints;
    /// The midpoints there are, in ascending order, for counting those a moved centre passed.
    QList<double> m_sortedMidpoints;
    /// The dragged row's index in `m_keys` (-1 until its first move) and its resting centre.
    qsizetype m_draggedIndex = -1;
    double m_draggedCentreY = 0;
};

} // namespace tolvane
