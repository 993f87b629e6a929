/*
 * Keeps coloured surfaces behind a dock and behind the chip rows handed to it. The object filters
 * events of the dock and of those rows, and their moves, resizes, shows and hides lead to place(),
 * which copies the current geometry to the surfaces. Rows must share the dock as parent, since
 * their geometry is used unconverted.
 */
#include "TolvaneKit/views/chat/ChatDockPulseBackings.h"

#include "TolvaneKit/components/WorkingPulseSurface.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace tolvane {

ChatDockPulseBackings::ChatDockPulseBackings(QWidget* dock)
    : QObject(dock)
    , m_dock(dock)
    , m_dockSurface(new WorkingPulseSurface(std::nullopt, dock))
{
    dock->setAutoFillBackground(false);
    m_dockSurface->setObjectName(QStringLiteral("conversation-dock-pulse"));
    m_dockSurface->lower();
    m_dockSurface->setGeometry(dock->rect());
    dock->installEventFilter(this);
}

void ChatDockPulseBackings::addChipRow(QWidget* row)
{
    if (!row || !m_dock) return;
    auto* surface = new WorkingPulseSurface(std::nullopt, m_dock);
    surface->setObjectName(QStringLiteral("conversation-dock-chip-pulse"));
    surface->setCornerRadius(chipRadius);
    surface->setHorizontalInset(chipInset);
    // Above the dock's own backing, below every row.
    surface->stackUnder(row);
    // Lowered again so the full-size backing stays beneath the new chip surface.
    m_dockSurface->lower();
    m_chips.append({QPointer<QWidget>(row), surface});
    row->installEventFilter(this);
    place();
}

QList<WorkingPulseSurface*> ChatDockPulseBackings::chipSurfaces() const
{
    QList<WorkingPulseSurface*> surfaces;
    for (const auto& chip : m_chips) surfaces.append(chip.second);
    return surfaces;
}

bool ChatDockPulseBackings::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide: place(); break;
    default: break;
    }
    // Events are only observed here; the base class result lets them go on to the widget.
    return QObject::eventFilter(watched, event);
}

void ChatDockPulseBackings::place()
{
    if (!m_dock) return;
    m_dockSurface->setGeometry(m_dock->rect());
    for (const auto& [row, surface] : m_chips) {
        // isHidden() tells whether the row itself is hidden, so a row in a dock not yet on screen
        // still counts as shown. A deleted row reads as null and its surface is hidden.
        const bool shown = row && !row->isHidden() && row->height() > 0;
        if (shown) surface->setGeometry(row->geometry());
        surface->setVisible(shown);
    }
}

} // namespace tolvane
