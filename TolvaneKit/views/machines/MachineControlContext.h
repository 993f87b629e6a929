#pragma once
// What the machine controls of the "Machine icons & names" page share: the
// home server's client, the clock their waits run on, and the application's
// error outbox, through which every error report of these controls goes
// (throttled and persisted like every other report).

#include "TolvaneKit/networking/APIClient.h"

namespace tolvane {

class Clock;
class ErrorOutbox;

struct MachineControlContext {
    APIClient client;
    Clock* clock = nullptr;
    /// Null: failures are logged only.
    ErrorOutbox* errors = nullptr;
};

namespace MachineControlReports {
/// Queues {kind, build, detail} on the context's outbox, tied to `owner`.
/// `detail` is the machine key, ": " and the failure text.
void send(QObject* owner, const MachineControlContext& context, const QString& kind, const QString& machine,
          const QString& text);
} // namespace MachineControlReports

} // namespace tolvane
