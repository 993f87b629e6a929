/*
 * Keeps one viewer per slot number, made on first request and then handed back unchanged, with the
 * collection as its parent.
 */
#include "TolvaneKit/views/computer/ComputerSlotViewers.h"

namespace tolvane {

ComputerSlotViewer::ComputerSlotViewer(int slot, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_slot(slot)
    , m_stream(new ComputerStreamModel(slot, clock, this))
{
}

void ComputerSlotViewer::setZoom(const ComputerZoomState& zoom)
{
    if (m_zoom == zoom) return;
    m_zoom = zoom;
    Q_EMIT zoomChanged();
}

ComputerSlotViewers::ComputerSlotViewers(Clock* clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
}

ComputerSlotViewer* ComputerSlotViewers::viewer(int slot)
{
    if (ComputerSlotViewer* found = existing(slot)) return found;
    auto* made = new ComputerSlotViewer(slot, m_clock, this);
    // Stored before the signal, so a listener that asks for this slot gets this viewer instead of
    // making a second.
    m_viewers.insert(slot, made);
    Q_EMIT viewersChanged();
    return made;
}

} // namespace tolvane
