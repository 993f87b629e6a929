#pragma once
// Connects the filterable family's filter reports to the interaction
// recorder. The app calls `installShared()` once at start.

#include "TolvaneKit/components/filterable/FilterableRecorder.h"

namespace tolvane {
class InteractionRecorder;
}

namespace tolvane::FilterableTelemetry {

/// A sink that records each filter use on `recorder` (which must outlive it):
/// a key event with the filter target, the key class "printable", outcome
/// responded and the single detail "count".
FilterableRecorder::Sink toInteractionRecorder(InteractionRecorder& recorder);

/// Makes the process-wide filter recorder report to the shared interaction
/// recorder. Main thread only.
void installShared();

} // namespace tolvane::FilterableTelemetry
