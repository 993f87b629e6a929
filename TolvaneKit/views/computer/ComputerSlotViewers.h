#pragma once
// The Computer slotList a screen has opened: each keeps its own stream and zoom,
// so switching back to a slot shows its last frame at the zoom the owner
// left. Viewers are made on first use and never removed; the collection
// connects no stream itself. Main thread.

#include "TolvaneKit/models/computer/ComputerZoomState.h"
#include "TolvaneKit/views/computer/ComputerStreamModel.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>

namespace tolvane {

class Clock;

class ComputerSlotViewer : public QObject {
    Q_OBJECT
public:
    explicit ComputerSlotViewer(int slot, Clock* clock = nullptr, QObject* parent = nullptr);

    int slot() const { return m_slot; }
    ComputerStreamModel& stream() const { return *m_stream; }
    const ComputerZoomState& zoom() const { return m_zoom; }
    /// Tells `zoomChanged` only when the scale or the offset changes.
    void setZoom(const ComputerZoomState& zoom);

Q_SIGNALS:
    void zoomChanged();

private:
    const int m_slot;
    ComputerStreamModel* m_stream;
    ComputerZoomState m_zoom;
};

class ComputerSlotViewers : public QObject {
    Q_OBJECT
public:
    explicit ComputerSlotViewers(Clock* clock = nullptr, QObject* parent = nullptr);

    /// Slots with a viewer, ascending.
    QList<int> openedSlots() const { return m_viewers.keys(); }
    ComputerSlotViewer* existing(int slot) const { return m_viewers.value(slot, nullptr); }
    /// The slot's viewer, made (and told through `viewersChanged`) when missing.
    ComputerSlotViewer* viewer(int slot);

Q_SIGNALS:
    void viewersChanged();

private:
    Clock* m_clock;
    QMap<int, ComputerSlotViewer*> m_viewers;
};

} // namespace tolvane
