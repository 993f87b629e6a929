#include "TolvaneKit/models/helpermodels/HelperModelDragState.h"

#include "TolvaneKit/models/helpermodels/HelperModelOrderLogic.h"

namespace tolvane {

namespace {

qsizetype helperDragIndexOf(const QList<HelperModelRow>& rows, const QString& key)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).rowKey() == key) return i;
    return -1;
}

} // namespace

bool HelperModelDragState::takeFrames(const QHash<QString, QRectF>& latest)
{
    if (draggingKey) return false;
    frames = latest;
    return true;
}

const QStringList& HelperModelDragState::keysOf(const QList<HelperModelRow>& flashRows)
{
    if (!draggingKey || m_keys.size() != flashRows.size()) {
        m_keys.clear();
        m_keys.reserve(flashRows.size());
        for (const HelperModelRow& row : flashRows) m_keys.append(row.rowKey());
        // Frames do not change while a drag runs: each row's resting midpoint is looked up once.
        m_midpoints.clear();
        m_midpoints.reserve(m_keys.size());
        for (const QString& key : std::as_const(m_keys)) {
            const auto frame = frames.constFind(key);
            m_midpoints.append(frame == frames.constEnd() ? std::nullopt : std::optional<double>(frame->center().y()));
        }
    }
    return m_keys;
}

void HelperModelDragState::updateDrag(const QString& rowKey, double translationHeight, const QList<HelperModelRow>& flashRows)
{
    const QStringList& keys = keysOf(flashRows);
    const qsizetype f = keys.indexOf(rowKey);
    if (f < 0) return;
    const auto own = frames.constFind(rowKey);
    if (own == frames.constEnd()) return;
    draggingKey = rowKey;
    dragOffsetY = translationHeight;
    const double moved = own->center().y() + translationHeight;
    qsizetype passed = 0;
    for (qsizetype i = 0; i < m_midpoints.size(); ++i) {
        if (i == f) continue;
        const std::optional<double>& mid = m_midpoints.at(i);
        if (mid && *mid < moved) ++passed;
    }
    targetIndex = std::min(passed, flashRows.size() - 1);
}

std::optional<QList<HelperModelRow>> HelperModelDragState::finishDrag(const QString& rowKey,
                                                                      const QList<HelperModelRow>& flashRows)
{
    const qsizetype f = helperDragIndexOf(flashRows, rowKey);
    const std::optional<qsizetype> target = targetIndex;
    reset();
    if (f < 0 || !target || *target == f) return std::nullopt;
    return HelperModelOrderLogic::moveFlashRows(flashRows, f, *target);
}

std::optional<qsizetype> HelperModelDragState::insertionSlot(const QList<HelperModelRow>& flashRows) const
{
    if (!draggingKey || flashRows.isEmpty()) return std::nullopt;
    // The keys taken when the drag started, checked against these rows.
    qsizetype f = m_keys.size() == flashRows.size() ? m_keys.indexOf(*draggingKey) : -1;
    if (f < 0 || flashRows.at(f).rowKey() != *draggingKey) f = helperDragIndexOf(flashRows, *draggingKey);
    if (f < 0 || !targetIndex || *targetIndex == f) return std::nullopt;
    return f > *targetIndex ? *targetIndex : *targetIndex + 1;
}

void HelperModelDragState::reset()
{
    draggingKey.reset();
    dragOffsetY = 0;
    targetIndex.reset();
}

} // namespace tolvane
