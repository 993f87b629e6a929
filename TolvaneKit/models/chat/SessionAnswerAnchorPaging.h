#pragma once
// Loads older pages until a jump target is in the loaded history. Main thread.

#include "TolvaneKit/core/Cancellation.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class Clock;

namespace SessionAnswerAnchorPaging {

inline const char* const targetNotFoundMessage =
    "Could not open that chat message: The target message is not in the loaded chat.";

struct Callbacks {
    std::function<bool()> isTargetLoaded;
    std::function<bool()> hasOlderPage;
    std::function<bool()> isLoadingOlder;
    std::function<qint64()> progressRevision;
    std::function<QCoro::Task<bool>()> loadOlder;
    /// Waits while another load runs; by default 40 ms on the clock.
    std::function<QCoro::Task<void>()> waitForPage;
};

/// True when the target is loaded, false when it cannot be (no older page,
/// a load that changed nothing, or cancellation).
QCoro::Task<bool> loadUntilTarget(Callbacks callbacks, CancellationToken token = CancellationToken::none(),
                                  Clock* clock = nullptr);

} // namespace SessionAnswerAnchorPaging

} // namespace tolvane
