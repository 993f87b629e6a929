#pragma once
// Which CLIs a session may be handed to, and the fixed words shown while a
// hand-off runs.

#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"

#include <QtCore/QList>

namespace tolvane {

namespace SessionHandoffEligibility {

/// None for an "openrouter" source or a session id "pid<digits>"; otherwise
/// the hand-off targets of the catalogue, in catalogue order, other than the
/// source's CLI and contained in `installed`.
QList<CLIKind> targets(const SessionHandoffSource& source, const QList<CLIKind>& installed);

} // namespace SessionHandoffEligibility

namespace SessionHandoffProgress {

/// "Handing off…"
QString menuLabel();
/// "Starting <CLI> on <machine> with the recent conversation… this can take
/// up to a minute. No second session is started."
QString message(const CLIKind& target, const MachineID& machine);

} // namespace SessionHandoffProgress

} // namespace tolvane
