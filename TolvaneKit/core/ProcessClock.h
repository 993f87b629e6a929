#pragma once
// How long this process has run, for log lines that time start-up from the
// moment the process began (not from when some object was made). Read from
// the system's process table; its resolution is the kernel's clock tick
// (usually 10 ms).

#include <optional>

namespace tolvane::ProcessClock {

/// Milliseconds since this process started; none where the system does not say.
std::optional<double> msSinceProcessStart();

} // namespace tolvane::ProcessClock
