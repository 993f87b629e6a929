#pragma once
// The platform every connection trace of this application records.

#include "TolvaneKit/diagnostics/ConnectionTraceContract.h"

namespace tolvane::ConnectionTracePlatform {

inline constexpr ConnectionTraceContract::Platform current = ConnectionTraceContract::Platform::mac;

} // namespace tolvane::ConnectionTracePlatform
