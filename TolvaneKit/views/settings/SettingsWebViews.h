#pragma once
// The web-backed settings pane lives in the web library (Qt WebEngine); the
// Settings window reaches it through the desktop's web module, loaded the
// first time such a sheet opens, so the desktop's start never loads the web
// engine. Without a display or without the module there is none. Main thread.

#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

class QWidget;

namespace tolvane {

class Clock;
class URLOpener;

class SettingsWebViews {
public:
    struct Services {
        /// Links that leave the page's origin.
        URLOpener* opener = nullptr;
        /// The readiness probe's clock (the system clock when none).
        Clock* clock = nullptr;
        /// The stable device id for the "tn_device" cookie.
        std::function<QString()> deviceId;
    };

    virtual ~SettingsWebViews() = default;

    /// The pane of one web settings page at `target` (its https address),
    /// titled `title`; owned by `parent`.
    virtual QWidget* makePane(APIClient client, QUrl target, QString title, Services services, QWidget* parent) = 0;
    /// Deletes the cookies and the HTTP cache of the web settings profile.
    virtual void clearData() = 0;

    /// The module's entry, a function answering the views.
    static constexpr const char* moduleEntry = "tolvaneSettingsWebViews";

    /// Views linked into this program (the test suites); they win over the module.
    static void provide(SettingsWebViews* views);
    /// The views, loading the web module on the first call; null without a
    /// display or a module.
    static SettingsWebViews* get();
    /// The views only when they are there already (never loads the module).
    static SettingsWebViews* loaded();

    /// Where the web settings profile keeps its data:
    /// <app data>/settings-web/CF28666D-2DAE-4771-A20D-98285BF62AF3.
    static QString storagePath();
    /// After the signed-in identity went away or changed: the views'
    /// `clearData`, or, when this run never loaded them, the removal of the
    /// storage folder.
    static void clearDataOfAnyRun();
};

} // namespace tolvane
