#pragma once
// The desktop facilities the app uses, each behind a small interface: the
// Linux implementations live in platform/linux (UI layer), fakes for tests in
// tests/support/FakePlatform.h. The application context owns one set.

#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/platform/ColorSchemePortal.h"
#include "TolvaneKit/platform/DictationDriver.h"
#include "TolvaneKit/platform/DesktopNotifier.h"
#include "TolvaneKit/platform/FilePicker.h"
#include "TolvaneKit/platform/HostSystem.h"
#include "TolvaneKit/platform/ReduceMotionSetting.h"
#include "TolvaneKit/platform/SingleInstance.h"
#include "TolvaneKit/platform/SystemTray.h"
#include "TolvaneKit/platform/URLOpener.h"

#include <memory>

namespace tolvane {

struct PlatformServices {
    std::unique_ptr<SystemTray> tray;
    std::unique_ptr<DesktopNotifier> notifier;
    std::unique_ptr<URLOpener> urlOpener;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<FilePicker> filePicker;
    std::unique_ptr<ColorSchemePortal> colorScheme;
    std::unique_ptr<HostSystem> host;
    /// The reduce-motion flag; present and off unless a platform or test says otherwise.
    std::unique_ptr<ReduceMotionSetting> reduceMotion = std::make_unique<ReduceMotionSetting>();
    /// The one running app's link socket; none where links are not handed over (tests).
    std::unique_ptr<SingleInstance> singleInstance;
    /// Makes each chat's speech driver; none where this computer has none
    /// (dictation then says it is not available).
    DictationDriverFactory dictationDrivers;

    /// Every service is present.
    bool isComplete() const
    {
        return tray && notifier && urlOpener && clipboard && filePicker && colorScheme && host;
    }
};

} // namespace tolvane
