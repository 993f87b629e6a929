#pragma once
// The skills pages' load while shown: load, then, while the home server says
// it is unavailable, wait `retryMs` on the clock and load again. Stops when
// `token` is cancelled (the page was hidden).

#include "TolvaneKit/core/Cancellation.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class Clock;

namespace SkillsRetry {

QCoro::Task<void> loadWhileUnavailable(std::function<QCoro::Task<void>()> load, std::function<bool()> unavailable, Clock* clock,
                                       qint64 retryMs, CancellationToken token);

} // namespace SkillsRetry
} // namespace tolvane
