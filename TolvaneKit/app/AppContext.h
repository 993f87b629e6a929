#pragma once
// The application context: the one place that owns or refers to what stores
// and views use across the app. Built once in `main` (the desktop's
// `DesktopContext::make`) or by a test with fakes, then handed by reference
// to stores and views through their constructors. New code takes what it
// needs from here and adds no process-wide `shared()` instance.
//
//   api         the API client of the signed-in server
//   clock       every timed behaviour (a ManualClock in tests)
//   appearance  light or dark; follows the platform's colour-scheme portal
//   recorder    interaction telemetry
//   errors      the one persisted, throttled error-report outbox
//   machines    the machine registry store (its snapshot is published for
//               readers off the main thread)
//   catalog     the harness catalogue (CLI labels, brand colours)
//   platform    tray, notifications, links, clipboard, file pickers, the
//               colour-scheme portal and host facts
//
// Main thread only. Everything referred to must outlive the context.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/platform/PlatformServices.h"

#include <QtGui/QColor>

#include <memory>

namespace tolvane {

class Appearance;
struct CLIKind;
class Clock;
class ErrorOutbox;
class HarnessCatalogStore;
class InteractionRecorder;
class MachineRegistryStore;

class AppContext {
public:
    struct Parts {
        APIClient api;
        Clock* clock = nullptr;
        Appearance* appearance = nullptr;
        InteractionRecorder* recorder = nullptr;
        HarnessCatalogStore* catalog = nullptr;
        std::unique_ptr<ErrorOutbox> errors;
        PlatformServices platform;
    };

    /// Every part must be given (a missing one is a programming error and
    /// aborts). Builds the machine registry store on `api` and lets the
    /// appearance follow the platform's colour-scheme portal.
    explicit AppContext(Parts parts);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    const APIClient& api() const { return m_parts.api; }
    Clock& clock() const { return *m_parts.clock; }
    Appearance& appearance() const { return *m_parts.appearance; }
    InteractionRecorder& recorder() const { return *m_parts.recorder; }
    HarnessCatalogStore& catalog() const { return *m_parts.catalog; }
    ErrorOutbox& errors() const { return *m_parts.errors; }
    MachineRegistryStore& machines() const { return *m_machines; }
    PlatformServices& platform() { return m_parts.platform; }

    /// The brand colour of `kind` from the current catalogue.
    QColor brandColor(const CLIKind& kind) const;
    /// The label agent rows show for `cli` (its catalogue label when there is one).
    QString cliLabel(const QString& cli) const;

private:
    Parts m_parts;
    std::unique_ptr<MachineRegistryStore> m_machines;
};

} // namespace tolvane
