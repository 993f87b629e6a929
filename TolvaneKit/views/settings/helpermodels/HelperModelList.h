#pragma once
// The ordered helper list of the "Helper & default models" pane: one row per
// "flash" model (drag handle, name, CLI, last usage limit, on/off switch),
// dividers between rows and the drop indicator while a drag would move a row.
// A drag compares the dragged row's moved centre with the resting midpoints
// of the other rows (frames frozen when it starts); a picture of the dragged
// row follows the pointer in a window of its own (moved at most once a
// frame, always to the pointer's last place), its resting place shows an
// empty slot, and the indicator sits in the gap it would land in (drawn by
// the list itself, so a move changes no child's geometry). The list
// only reports what the owner asked for; the pane decides and the store
// saves. A press of 0.5 s or longer on a switch, moving at most 10 points,
// is a hold (timed on the injected clock). Main thread.

#include "TolvaneKit/models/helpermodels/HelperModelDragState.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;

namespace tolvane {

class AccentSwitch;
class Clock;
class HelperModelDragHandle;
class HelperModelDragImage;
class HelperModelDragSlot;
class HelperModelDropIndicator;

class HelperModelList final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 holdMs = 500;
    static constexpr int holdSlop = 10;

    HelperModelList(Clock* clock, std::optional<QString> highlightedSetting, QWidget* parent = nullptr);

    /// Shows `flashRows` (helper order); `saving` disables handles and switches.
    void setRows(const QList<HelperModelRow>& flashRows, bool saving);
    const QList<HelperModelRow>& rows() const { return m_rows; }
    const HelperModelDragState& dragState() const { return m_drag; }
    HelperModelDropIndicator* dropIndicator() const { return m_indicator; }
    /// The dragged row's picture, shown only while a drag runs.
    HelperModelDragImage* dragImage() const { return m_image; }
    HelperModelDragHandle* handle(const QString& rowKey) const { return m_handles.value(rowKey); }
    AccentSwitch* toggle(const QString& rowKey) const { return m_switches.value(rowKey); }

    /// One drag move of `rowKey`'s handle by `translation` (what the handle reports).
    void dragMoved(const QString& rowKey, double translation);
    void dragFinished(const QString& rowKey);

Q_SIGNALS:
    void reorderRequested(QList<HelperModelRow> flashRows);
    void toggleRequested(HelperModelRow row, bool enabled);
    void holdRequested(HelperModelRow row);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Makes the rows anew; the widgets it made, not yet shown.
    QList<QWidget*> rebuild();
    void refreshStates();
    void takeFrames();
    void takeGapTops();
    void placeIndicator();
    void placeDraggedRow();
    /// Keeps the empty slot over the dragged row's place when a layout pass moved the row.
    void placeSlot();
    QPoint draggedRowTopLeft() const;
    void endDragLook();
    QWidget* makeRow(const HelperModelRow& row, qsizetype index);

    Clock* m_clock;
    std::optional<QString> m_highlighted;
    QVBoxLayout* m_column;
    HelperModelDropIndicator* m_indicator;
    HelperModelDragSlot* m_slot;
    HelperModelDragImage* m_image;
    QList<HelperModelRow> m_rows;
    bool m_saving = false;
    HelperModelDragState m_drag;
    /// While a drag runs: the indicator's top in each gap (0 above the first row, n below the last).
    QList<int> m_gapTops;
    /// While a drag runs: the dragged row's resting top-left in the list.
    QPointF m_draggedRest;
    QString m_draggedRestKey;
    QHash<QString, QWidget*> m_rowWidgets;
    QHash<QString, HelperModelDragHandle*> m_handles;
    QHash<QString, AccentSwitch*> m_switches;
    QHash<const QObject*, QString> m_switchKeys;
    std::optional<qint64> m_pressAt;
    QPointF m_pressPos;
};

} // namespace tolvane
