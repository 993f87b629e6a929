#pragma once
// Where filterable views report filter use. The views hold a recorder value and
// never talk to telemetry themselves; the app installs one process-wide sink
// (the interaction recorder) with `installShared`, tests pass their own sink.

#include "TolvaneKit/components/filterable/FilterableFilterEvent.h"

#include <functional>

namespace tolvane {

class FilterableRecorder {
public:
    using Sink = std::function<void(const FilterableFilterEvent&)>;

    /// A recorder that drops every event.
    FilterableRecorder() = default;
    explicit FilterableRecorder(Sink sink) : m_sink(std::move(sink)) {}

    /// The process-wide recorder: forwards to whatever sink is installed at
    /// the time of each event (none: the event is dropped).
    static FilterableRecorder shared();
    /// Main thread only. An empty sink uninstalls.
    static void installShared(Sink sink);

    void record(const FilterableFilterEvent& event) const;

private:
    Sink m_sink;
};

} // namespace tolvane
