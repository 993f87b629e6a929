/*
 * Opens the fleet preview window next to the main window and fills it from two sources that run
 * apart: passes of a fleet store made for this window, and reads of a fleet status service. The
 * constructor builds the service, then the store, then the window that holds a reference to that
 * store, and ends with a first refresh. The window's button signal leads back into the same
 * refresh.
 */
#include "TolvaneMac/preview/FleetWidgetsPreviewController.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/stores/fleet/FleetStore.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/preview/FleetWidgetsPreview.h"
#include "TolvaneMac/window/WindowHost.h"

#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace tolvane {

namespace {

// The store gets a client of its own but shares the clock, machine registry and error reporter of
// the app's context. They go in as plain pointers, so no ownership passes here.
FleetStore::Parts fleetPreviewStoreParts(TolvaneMacApp& app)
{
    FleetStore::Parts parts{app.makeClient()};
    AppContext& context = app.context();
    parts.clock = &context.clock();
    parts.registry = &context.machines();
    parts.reporter = &context.railErrors();
    return parts;
}

} // namespace

bool FleetWidgetsPreviewController::requested(const QStringList& arguments)
{
    return arguments.contains(QString::fromLatin1(flag));
}

FleetWidgetsPreviewController::FleetWidgetsPreviewController(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    // The configured server, the one the app's own client reads.
    , m_service(app.makeClient().baseURL(), KeychainStore::application())
    , m_store(std::make_unique<FleetStore>(fleetPreviewStoreParts(app)))
    , m_window(std::make_unique<FleetWidgetsPreview>(*m_store))
{
    connect(m_window.get(), &FleetWidgetsPreview::refreshRequested, this, &FleetWidgetsPreviewController::refresh);
    m_window->resize(m_window->sizeHint().expandedTo(QSize(700, 400)));
    // Beside the main window, kept on its screen (over the window's edge
    // when the screen has no room beside it).
    if (QWidget* main = host.alertParent() ? host.alertParent()->window() : nullptr) {
        // With the main window's right edge at x 1200 the preview starts at 1216. If it is 700
        // wide and the screen's room ends at 1439, it is pulled back to 739; the max keeps a
        // window wider than the screen at the left edge.
        QPoint at = main->frameGeometry().topRight() + QPoint(16, 0);
        if (const QScreen* screen = main->screen()) {
            const QRect room = screen->availableGeometry();
            const QSize size = m_window->size();
            if (at.x() + size.width() > room.right()) at.setX(std::max(room.left(), room.right() - size.width()));
            if (at.y() + size.height() > room.bottom()) at.setY(std::max(room.top(), room.bottom() - size.height()));
        }
        m_window->move(at);
    }
    m_window->show();
    refresh();
}

FleetWidgetsPreviewController::~FleetWidgetsPreviewController()
{
    // The window reads the store: it goes first.
    m_window.reset();
}

void FleetWidgetsPreviewController::refresh()
{
    FleetStore* const store = m_store.get();
    // Tied to the store, while the status read below is tied to the controller; neither waits for
    // the other.
    OwnedTask::start(store, QStringLiteral("fleet preview refresh"), [store](CancellationToken) -> QCoro::Task<void> {
        auto pass = store->refresh(false);
        co_await std::move(pass);
    });
    const FleetStatusService service = m_service;
    OwnedTask::start(this, QStringLiteral("fleet status read"), [this, service](CancellationToken token) -> QCoro::Task<void> {
        auto loading = service.load(token);
        FleetStatusResult result = co_await std::move(loading);
        // The wait may end after a cancel, so the token is checked before the window is touched.
        token.throwIfCancelled();
        m_window->setStatus(std::move(result));
    });
}

} // namespace tolvane
