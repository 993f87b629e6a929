#pragma once
// The observed content height of a transcript, which a caller can await after
// changing the rows to know when the new layout has settled. Main thread only.

#include "TolvaneKit/core/Cancellation.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class Clock;

class ChatTranscriptLayoutSignal {
public:
    static constexpr qint64 sampleMs = 16;
    static constexpr int maxSamples = 60;

    explicit ChatTranscriptLayoutSignal(Clock* clock = nullptr);

    const std::optional<double>& contentHeight() const { return m_contentHeight; }
    void observe(double height) { m_contentHeight = height; }

    /// True once the height is known, differs from `from` and stayed the same
    /// over two consecutive 16 ms intervals; false after 60 intervals.
    QCoro::Task<bool> waitForChange(std::optional<double> from, CancellationToken token = CancellationToken::none());

private:
    Clock* m_clock;
    std::optional<double> m_contentHeight;
};

} // namespace tolvane
