#pragma once
// The operating system of the computer this process runs on, in the fleet's
// terms. Everything that looks for "this computer" among the fleet's machines
// asks here, so the local machine is found by the host's own OS.

#include "TolvaneKit/models/machines/MachineOS.h"

namespace tolvane::HostOS {

/// `linux` on Linux, `macos` on macOS, `windows` on Windows, else `unknown`.
MachineOS current();

} // namespace tolvane::HostOS
