/*
 * Keeps one process-wide sink in a function-local static and hands out recorders that look it up
 * at each event, so a recorder made before `installShared` still reaches the new sink.
 */
#include "TolvaneKit/components/filterable/FilterableRecorder.h"

namespace tolvane {

namespace {
FilterableRecorder::Sink& sharedSink()
{
    static FilterableRecorder::Sink sink;
    return sink;
}
} // namespace

FilterableRecorder FilterableRecorder::shared()
{
    return FilterableRecorder([](const FilterableFilterEvent& event) {
        if (const Sink& sink = sharedSink()) sink(event);
    });
}

void FilterableRecorder::installShared(Sink sink) { sharedSink() = std::move(sink); }

void FilterableRecorder::record(const FilterableFilterEvent& event) const
{
    if (m_sink) m_sink(event);
}

} // namespace tolvane
