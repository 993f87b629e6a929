#pragma once
// The Linux implementations of the platform services: a QSystemTrayIcon, the
// freedesktop notification service over D-Bus, QDesktopServices for links,
// the application clipboard, Qt's file dialogs, the settings portal's colour
// scheme over D-Bus, and the host's own facts. Needs a QApplication.

#include "TolvaneKit/platform/PlatformServices.h"

namespace tolvane::LinuxPlatform {

PlatformServices make();

} // namespace tolvane::LinuxPlatform
