#pragma once
// The Settings window: a top-level window holding the settings root (search,
// sections, tabs and their panes), the CLI settings store it edits and the
// pane registry feature code fills. Around the root:
// - opening: the telemetry screen "settings" is pushed, the CLI settings
//   load, and without a waiting settings link the window returns to its
//   root (its sheets close);
// - becoming active again: "settings" is pushed if another screen took
//   over, then "TolvaneShowSettingsRoot" is posted (not while the add-CLI
//   sheet is being replaced), which returns the window to its root;
// - going inactive (not to one of its own sheets), hiding or closing: the
//   screen it replaced comes back;
// - its frame: the saved one under "TolvaneSettingsWindow" fitted to the
//   screen (one wholly off every screen opens centred instead), or 24
//   points inside the screen; the minimum size follows the screen.
// `openURL` forwards a settings link to the root. The window's sheets and
// their flags are `sheets()` (SettingsWindowSheets). Main thread.

#include "TolvaneKit/stores/settings/SettingsStore.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace tolvane {

class AccountProfileStore;
class AppContext;
class DesktopUpdateStore;
class FleetOps;
class SettingsV2MacRoot;
class SettingsWindowSheets;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        AppContext* context = nullptr;
        /// A client for the configured server (the catalog and the panes).
        std::function<APIClient()> makeClient;
        SettingsStore::Backend backend;
        std::optional<QString> initialTab;
    };

    static QString frameKey() { return QStringLiteral("TolvaneSettingsWindow"); }
    static QString screenName() { return QStringLiteral("settings"); }

    /// Fill `panes()` before the window is first shown.
    SettingsWindow(FleetOps& ops, DesktopUpdateStore& desktopUpdate, AccountProfileStore* profile, Services services,
                   QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsPaneRegistry& panes() { return m_panes; }
    SettingsStore& store() { return *m_store; }
    SettingsV2MacRoot* root() const { return m_root; }
    /// One flag per sheet, the shared destination and the add-CLI route.
    SettingsWindowSheets& sheets() const { return *m_sheets; }
    FleetOps& ops() const { return m_ops; }
    DesktopUpdateStore& desktopUpdate() const { return m_desktopUpdate; }
    AccountProfileStore* profile() const { return m_profile; }
    AppContext* context() const { return m_services.context; }
    APIClient makeClient() const { return m_services.makeClient(); }

    /// Closes the window's sheets (the connection speed and pages sheets
    /// stay); the section, tab and search stay.
    void resetToRoot();
    /// Settings is opened again while shown: without a waiting settings
    /// link the window returns to its root, as when it first opens.
    void reopen();
    /// Hands a settings link to the root; false (ignored) for any other URL.
    bool openURL(const QUrl& url);
    /// While true, becoming active does not reset the window.
    void setRoutingAddHarness(bool routing) { m_routingAddHarness = routing; }

    /// The frame for `visible` (the screen's available area): the saved one
    /// fitted, or the centred one; and the minimum size. Applied on first show.
    void configureFrame(const QRect& visible, const QList<QRect>& screens);
    /// The window's geometry in a frame saved under `frameKey()`, if it reads.
    static std::optional<QRect> savedFrame(const QByteArray& saved);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void becameKey();
    void resignedOrClosed();
    void saveFrame();

    FleetOps& m_ops;
    DesktopUpdateStore& m_desktopUpdate;
    AccountProfileStore* m_profile;
    Services m_services;
    SettingsPaneRegistry m_panes;
    SettingsStore* m_store = nullptr;
    SettingsV2MacRoot* m_root = nullptr;
    SettingsWindowSheets* m_sheets = nullptr;
    QString m_previousScreen = QStringLiteral("other");
    bool m_framed = false;
    bool m_routingAddHarness = false;
};

} // namespace tolvane
