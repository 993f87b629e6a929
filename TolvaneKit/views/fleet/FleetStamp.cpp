/*
 * Takes the line's text from the report once, at construction, and keeps the report for callers.
 */
#include "TolvaneKit/views/fleet/FleetStamp.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"

namespace tolvane {

// The base is built first, so stamp() reads `status` before it is moved.
FleetStamp::FleetStamp(DozozazivizStatus status, QWidget* parent)
    : FittedLabel(status.stamp(), DesignFont::system(9), ConsolePalette::muted.opacity(0.8), 1.0, parent)
    , m_status(std::move(status))
{
    setObjectName(QStringLiteral("fleet-stamp"));
    setAccessibleName(text());
}

} // namespace tolvane
