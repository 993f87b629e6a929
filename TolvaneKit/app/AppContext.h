#pragma once
// The application context: the one place that owns or refers to what stores
// and views use across the app. Built once in `main` (the desktop's
// `DesktopContext::make`) or by a test with fakes, then handed by reference
// to stores and views through their constructors. New code takes what it
// needs from here and adds no process-wide `shared()` instance.
//
//   api         the API client of the signed-in server (made per use for
//               the server configured at that moment, when the parts give
//               `makeAPI`: the owner may change the address and sign in
//               again without a restart)
//   clock       every timed behaviour (a ManualClock in tests)
//   appearance  light or dark; follows the platform's colour-scheme portal
//   recorder    interaction telemetry
//   errors      the one persisted, throttled error-report outbox
//   machines    the machine registry store (its snapshot is published for
//               readers off the main thread)
//   catalog     the harness catalogue (CLI labels, brand colours)
//   platform    tray, notifications, links, clipboard, file pickers, the
//               colour-scheme portal and host facts
//   rail memory the on-disk copies (`instantLoad`), in-process notifications,
//               session titles, the jump-back tracker, the restart progress
//               centre, the rail sort settings and the rail's
//               connection-error reporter
//   rail filter the rail's search text, filter and worker-and-automation
//               flag, shared by the rail's controls and its list
//   settings link the settings link that waits for the settings window
//   pages       the page metadata cache and the pages identity (told of
//               account changes), and the one computer link
//   diagnostics the connection-trace ring and the network path of its
//               traces
//   session     the working-animation gate (typing and visibility), the
//               dictation words of the signed-in account, the RUDEZ link
//               cache, the workspace surface choices and the window's rail
//               toggle
//
// Main thread only. Everything referred to must outlive the context.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/platform/PlatformServices.h"

#include <QtGui/QColor>

#include <functional>
#include <memory>

namespace tolvane {

class Appearance;
struct CLIKind;
class Clock;
class ComputerDeepLink;
class ConnectionNetworkMonitor;
class ConnectionTraceRing;
class DictationWordsCache;
class ErrorOutbox;
class HarnessCatalogStore;
class InstantLoadStore;
class InteractionRecorder;
class MachineRegistryStore;
class NotificationHub;
class Preferences;
class RailConnectionErrorReporter;
class RailFilterSettings;
class RailSortSettings;
class RestartProgressCenter;
class SessionJumpBackTracker;
class SessionRailToggleSlot;
class SessionRudezCache;
class SessionTitleBook;
class SessionWorkspaceSurfaceStore;
class SettingsStatusPrefetch;
class SettingsV2DeepLink;
class WorkingAnimationGate;

class ComputerDeepLink;
class PageMetadataCache;
class AskCardRecords;
class PagesIdentity;

class AppContext {
public:
    struct Parts {
        /// The client when `makeAPI` is empty (a fixed server: tests, tools).
        APIClient api;
        /// Makes the client of the configured server; when given, every
        /// `api()` and every machine-registry read asks it anew, so no
        /// client outlives a change of the server address.
        std::function<APIClient()> makeAPI;
        Clock* clock = nullptr;
        Appearance* appearance = nullptr;
        InteractionRecorder* recorder = nullptr;
        HarnessCatalogStore* catalog = nullptr;
        std::unique_ptr<ErrorOutbox> errors;
        PlatformServices platform;
        /// The on-disk copies of the rail and conversations; none: a store
        /// that keeps no copies.
        std::shared_ptr<InstantLoadStore> instantLoad;
        /// The settings status copy's file; none: kept in memory only.
        std::optional<QString> settingsStatusFile;
        /// The connection-trace ring's file; none: kept in memory only.
        std::optional<QString> traceRingFile;
    };

    /// Every part must be given (a missing one is a programming error and
    /// aborts). Builds the machine registry store on `api` and lets the
    /// appearance follow the platform's colour-scheme portal.
    explicit AppContext(Parts parts);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    /// The client of the configured server; take a new one for each use
    /// rather than keeping it (see `Parts::makeAPI`).
    APIClient api() const { return m_parts.makeAPI ? m_parts.makeAPI() : m_parts.api; }
    Clock& clock() const { return *m_parts.clock; }
    Appearance& appearance() const { return *m_parts.appearance; }
    InteractionRecorder& recorder() const { return *m_parts.recorder; }
    HarnessCatalogStore& catalog() const { return *m_parts.catalog; }
    ErrorOutbox& errors() const { return *m_parts.errors; }
    MachineRegistryStore& machines() const { return *m_machines; }
    PlatformServices& platform() { return m_parts.platform; }
    const std::shared_ptr<InstantLoadStore>& instantLoad() const { return m_parts.instantLoad; }
    NotificationHub& notifications() const { return *m_notifications; }
    SessionTitleBook& sessionTitles() const { return *m_sessionTitles; }
    SessionJumpBackTracker& jumpBack() const { return *m_jumpBack; }
    /// The session restart running now and the last bad ending (the continuity store writes it).
    RestartProgressCenter& restartProgress() const { return *m_restartProgress; }
    RailSortSettings& railSort() const { return *m_railSort; }
    RailConnectionErrorReporter& railErrors() const { return *m_railErrors; }
    RailFilterSettings& railFilter() const { return *m_railFilter; }
    SettingsV2DeepLink& settingsLink() const { return *m_settingsLink; }
    /// The saved CLI sign-in state the "CLIs" page paints from first.
    SettingsStatusPrefetch& settingsStatus() const { return *m_settingsStatus; }
    WorkingAnimationGate& animationGate() const { return *m_animationGate; }
    DictationWordsCache& dictationWords() const { return *m_dictationWords; }
    SessionRudezCache& rudez() const { return *m_rudez; }
    SessionWorkspaceSurfaceStore& surfaces() const { return *m_surfaces; }
    /// The window's rail toggle, read by every session header below it.
    SessionRailToggleSlot& railToggle() const { return *m_railToggle; }
    PageMetadataCache& pageMetadata() const { return *m_pageMetadata; }
    /// The records finished ask cards leave in their chats (memory only).
    AskCardRecords& askCardRecords() const { return *m_askCardRecords; }
    PagesIdentity& pagesIdentity() const { return *m_pagesIdentity; }
    /// The pending request to show a remote computer (links and notifications).
    ComputerDeepLink& computerLink() const { return *m_computerLink; }
    /// The newest connection traces (every session open, every speed test).
    const std::shared_ptr<ConnectionTraceRing>& traceRing() const { return m_traceRing; }
    /// The network path traces record (made on first use).
    ConnectionNetworkMonitor& connectionNetwork() const;

    /// The brand colour of `kind` from the current catalogue.
    QColor brandColor(const CLIKind& kind) const;
    /// The label agent rows show for `cli` (its catalogue label when there is one).
    QString cliLabel(const QString& cli) const;

private:
    Parts m_parts;
    std::unique_ptr<MachineRegistryStore> m_machines;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<NotificationHub> m_notifications;
    std::unique_ptr<SessionTitleBook> m_sessionTitles;
    std::unique_ptr<SessionJumpBackTracker> m_jumpBack;
    std::unique_ptr<RestartProgressCenter> m_restartProgress;
    std::unique_ptr<RailSortSettings> m_railSort;
    std::unique_ptr<RailConnectionErrorReporter> m_railErrors;
    std::unique_ptr<RailFilterSettings> m_railFilter;
    std::unique_ptr<SettingsV2DeepLink> m_settingsLink;
    std::unique_ptr<WorkingAnimationGate> m_animationGate;
    std::unique_ptr<DictationWordsCache> m_dictationWords;
    std::unique_ptr<SessionRudezCache> m_rudez;
    std::unique_ptr<SessionWorkspaceSurfaceStore> m_surfaces;
    std::unique_ptr<SessionRailToggleSlot> m_railToggle;
    std::unique_ptr<PageMetadataCache> m_pageMetadata;
    std::unique_ptr<AskCardRecords> m_askCardRecords;
    std::unique_ptr<PagesIdentity> m_pagesIdentity;
    std::unique_ptr<ComputerDeepLink> m_computerLink;
    std::unique_ptr<SettingsStatusPrefetch> m_settingsStatus;
    std::shared_ptr<ConnectionTraceRing> m_traceRing;
    mutable std::unique_ptr<ConnectionNetworkMonitor> m_connectionNetwork;
};

} // namespace tolvane
