#pragma once
// The "--widgets" preview: with that flag (and only then) the window joins
// this controller, which makes the kit's own fleet store over the configured
// home server and a fleet status service, opens the preview window beside
// the main window and runs a visible pass and a status read at once and
// whenever the owner presses "Refresh". The flag has no other effect.

#include "TolvaneKit/views/fleet/FleetStatusService.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>

namespace tolvane {

class FleetStore;
class FleetWidgetsPreview;
class TolvaneMacApp;
class WindowHost;

class FleetWidgetsPreviewController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* flag = "--widgets";
    /// Whether the process was started with the flag.
    static bool requested(const QStringList& arguments);

    FleetWidgetsPreviewController(TolvaneMacApp& app, WindowHost& host, QObject* parent);
    ~FleetWidgetsPreviewController() override;

    FleetStore& store() const { return *m_store; }
    FleetWidgetsPreview* window() const { return m_window.get(); }
    /// A visible pass of the store and a new read of the fleet status.
    void refresh();

private:
    FleetStatusService m_service;
    std::unique_ptr<FleetStore> m_store;
    std::unique_ptr<FleetWidgetsPreview> m_window;
};

} // namespace tolvane
