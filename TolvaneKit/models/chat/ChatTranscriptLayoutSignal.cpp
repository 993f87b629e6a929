/*
 * Samples the last observed content height at a fixed interval until it has changed and come to
 * rest.
 */
#include "TolvaneKit/models/chat/ChatTranscriptLayoutSignal.h"

#include "TolvaneKit/core/Clock.h"

namespace tolvane {

ChatTranscriptLayoutSignal::ChatTranscriptLayoutSignal(Clock* clock)
    : m_clock(clock ? clock : Clock::system())
{
}

QCoro::Task<bool> ChatTranscriptLayoutSignal::waitForChange(std::optional<double> from, CancellationToken token)
{
    std::optional<double> last = m_contentHeight;
    bool stable = false;
    for (int wait = 1;; ++wait) {
        try {
            co_await m_clock->sleepFor(sampleMs, token);
        } catch (const CancelledError&) {
            // A failed wait counts as done; the loop goes on.
        }
        // The 60th wait gives up without looking at the height, after about 960 ms.
        if (wait == maxSamples) co_return false;
        const std::optional<double> current = m_contentHeight;
        // From 500, samples 620, 620, 620 succeed on the third: the first differs from the one
        // before, the second sets the flag, the third confirms it.
        if (!current || !last || (from && *current == *from) || *current != *last) stable = false;
        else if (stable) co_return true;
        else stable = true;
        last = current;
    }
}

} // namespace tolvane
