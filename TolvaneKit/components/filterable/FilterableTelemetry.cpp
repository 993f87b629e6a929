/*
 * Adapts one recorder to the other: a closure copies the target, key and count of a filter event
 * into a single record call, and installing it connects the two shared recorders.
 */
#include "TolvaneKit/components/filterable/FilterableTelemetry.h"

#include "TolvaneKit/telemetry/InteractionRecorder.h"

namespace tolvane::FilterableTelemetry {

FilterableRecorder::Sink toInteractionRecorder(InteractionRecorder& recorder)
{
    // Captured by reference, so the closure does not keep the recorder alive.
    return [&recorder](const FilterableFilterEvent& e) {
        InteractionEvent::Target target;
        target.action = e.targetAction;
        target.label = e.targetLabel;
        target.role = e.targetRole;
        recorder.record(InteractionKind::key, target, e.key, InteractionOutcome::responded, std::nullopt,
            InteractionDetail{{QStringLiteral("count"), InteractionDetailValue::integer(e.count)}});
    };
}

void installShared() { FilterableRecorder::installShared(toInteractionRecorder(InteractionRecorder::shared())); }

} // namespace tolvane::FilterableTelemetry
