/*
 * The Settings window around `SettingsV2MacRoot`: it owns the pane registry, the CLI settings
 * store and the sheets, and supplies the root with the app's services. The first show restores the
 * saved frame; later shows again record the screen, load the store and start the root. Links and
 * the return to the root travel over the notification hub, so the window hears its own posts.
 * Losing the key status to something other than its own sheets, hiding and destruction all end in
 * `resignedOrClosed`.
 */
#include "TolvaneMac/settings/SettingsWindow.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/WindowAccessibility.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/settings/SettingsWindowFrameHelper.h"
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneMac/settings/SettingsV2MacRoot.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"

#include <QtCore/QDataStream>
#include "TolvaneKit/core/Preferences.h"
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SettingsWindow::SettingsWindow(FleetOps& ops, DesktopUpdateStore& desktopUpdate, AccountProfileStore* profile,
                               Services services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_ops(ops)
    , m_desktopUpdate(desktopUpdate)
    , m_profile(profile)
    , m_services(std::move(services))
{
    WindowAccessibility::install(); // a window to screen readers, not a filler
    setObjectName(QStringLiteral("settings-window"));
    setWindowTitle(tr("Settings"));
    setAccessibleName(tr("Settings"));
    m_store = new SettingsStore(m_services.backend, this);
    m_sheets = new SettingsWindowSheets(this);

    SettingsV2MacRoot::Services root;
    AppContext* context = m_services.context;
    // Without a context the link, hub and clock stay null: the root then hears no links, and its
    // highlights are not timed.
    if (context) {
        root.link = &context->settingsLink();
        root.hub = &context->notifications();
        root.clock = &context->clock();
    }
    if (m_services.makeClient) {
        auto make = m_services.makeClient;
        root.fetchCatalog = [make](CancellationToken token) -> QCoro::Task<QByteArray> {
            // A client is made for each fetch. `fetch` is a local of the coroutine, so it lives
            // until the awaited read has finished.
            auto fetch = SettingsV2CatalogStore::fetchWith(make());
            auto reading = fetch(token);
            QByteArray bytes = co_await std::move(reading);
            co_return bytes;
        };
    }
    root.initialTab = m_services.initialTab;
    root.bottomLine = AppVersionIdentity::current().settingsBottomLine();
    // The root keeps `m_panes` by reference and asks it when a tab is shown, so panes may still be
    // added after this.
    m_root = new SettingsV2MacRoot(m_panes, this, std::move(root), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    if (context) {
        context->notifications().observe(SettingsV2DeepLink::showRootNotificationName(), this,
                                         [this](const QVariant&) { resetToRoot(); });
    }
    DesignQtPalette::follow(this);
}

SettingsWindow::~SettingsWindow()
{
    // Once the base destructor runs, `hideEvent` of this class is no longer reached, so a window
    // destroyed while visible takes its screen off the recorder here.
    if (isVisible()) resignedOrClosed();
}

// Closes sheets and leaves the root's chosen tab alone. After `m_sheets` has reset its own, the
// visible sheets directly under the window are rejected, apart from those marked
// "settingsKeepsOnReset".
void SettingsWindow::resetToRoot()
{
    m_sheets->resetToRoot();
    for (SheetWindow* sheet : findChildren<SheetWindow*>(Qt::FindDirectChildrenOnly)) {
        if (sheet->property("settingsKeepsOnReset").toBool()) continue;
        if (sheet->isVisible()) sheet->reject();
    }
}

// True means the link has the form of a settings link and was posted. Whether the catalog has its
// tab is decided later by the root's `applyRoute`.
bool SettingsWindow::openURL(const QUrl& url)
{
    if (!SettingsV2DeepLink::route(url) || !m_services.context) return false;
    m_services.context->notifications().post(SettingsV2DeepLink::notificationName(), url);
    return true;
}

std::optional<QRect> SettingsWindow::savedFrame(const QByteArray& saved)
{
    // The layout `QWidget::saveGeometry` writes: magic, version, the frame
    // geometry, then the normal (client) geometry.
    if (saved.size() < 4 + 2 + 2 + 2 * 16) return std::nullopt;
    // The length test above asks for 40 bytes: 4 for the magic, 2 and 2 for the version, and 16
    // for each rectangle. Later fields are not read.
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal;
    stream >> magic >> major >> minor >> frame >> normal;
    if (magic != 0x1D9D0CB || stream.status() != QDataStream::Ok || !normal.isValid()) return std::nullopt;
    // The client rectangle is the one returned because `setGeometry` also takes a rectangle
    // without the window frame.
    return normal;
}

void SettingsWindow::configureFrame(const QRect& visible, const QList<QRect>& screens)
{
    const QSize minimum = SettingsWindowFrameHelper::minSize(visible);
    // The minimum is capped by the free area: a helper minimum of 900 on a screen 800 wide becomes
    // 800, so the window still fits.
    setMinimumSize(std::min(minimum.width(), visible.width()), std::min(minimum.height(), visible.height()));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QRect frame = SettingsWindowFrameHelper::clampedFrame(visible);
    // With nothing saved the bytes are empty, `savedFrame` gives nothing and the clamped default
    // frame is used.
    const QVariant saved = Preferences().value(frameKey());
    if (const std::optional<QRect> restored = savedFrame(saved.toByteArray())) {
        // A frame wholly off every screen (a screen that is gone) opens centred, so the window stays reachable.
        if (!SettingsWindowFrameHelper::offEveryScreen(*restored, screens))
            frame = SettingsWindowFrameHelper::fittedSavedFrame(*restored, visible);
    }
    setGeometry(frame);
}

void SettingsWindow::saveFrame()
{
    // Before the first show the geometry is not yet the restored one, and saving it would
    // overwrite the owner's frame.
    if (m_framed) Preferences().setValue(frameKey(), saveGeometry());
}

void SettingsWindow::reopen()
{
    if (!isVisible()) return; // the first show resets in showEvent
    // A waiting link means the window was asked for a certain tab, so the sheets are not reset in
    // that case.
    if (AppContext* context = m_services.context; context && !context->settingsLink().pendingURL()) resetToRoot();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    // The frame is set up once per window object. Later shows keep the place the owner gave it.
    if (!m_framed) {
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QList<QRect> screens;
            for (QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
            configureFrame(screen->availableGeometry(), screens);
        }
        m_framed = true;
    }
    QWidget::showEvent(event);
    if (AppContext* context = m_services.context) {
        m_previousScreen = context->recorder().pushScreen(screenName());
        if (!context->settingsLink().pendingURL()) resetToRoot();
    }
    if (m_services.backend.load) {
        SettingsStore* store = m_store;
        OwnedTask::start(this, QStringLiteral("CLI settings load"), [store](CancellationToken) { return store->load(); });
    }
    // Comes after the test for a waiting link above, because `start` takes that link.
    m_root->start();
}

void SettingsWindow::hideEvent(QHideEvent* event)
{
    saveFrame();
    resignedOrClosed();
    QWidget::hideEvent(event);
}

// Runs when the window is activated. It records the screen again after a resign and, unless a
// sheet explains the activation, asks for the return to the root.
void SettingsWindow::becameKey()
{
    AppContext* context = m_services.context;
    if (!context) return;
    // `showEvent` may have pushed this screen already; pushing it again would replace
    // `m_previousScreen`, which the later pop needs.
    if (context->recorder().signature().screen != screenName()) m_previousScreen = context->recorder().pushScreen(screenName());
    if (m_routingAddHarness || m_sheets->routingAddHarness()) return;
    // Key status coming back from one of the window's own sheets as it
    // closes is not the owner coming back: the other sheets stay.
    if (m_sheets->takeReturnFromSheet()) return;
    // Posted, not called directly: the observer set up in the constructor runs `resetToRoot`, and
    // other listeners hear of it too.
    context->notifications().post(SettingsV2DeepLink::showRootNotificationName());
}

void SettingsWindow::resignedOrClosed()
{
    if (AppContext* context = m_services.context) context->recorder().popScreen(screenName(), m_previousScreen);
}

bool SettingsWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate: becameKey(); break;
    case QEvent::WindowDeactivate: {
        // Key status that went to one of the window's own sheets is not a resign.
        QWidget* active = QApplication::activeWindow();
        // No active window, as when another app comes to the front, counts as a resign. A sheet
        // counts as the window's own if its direct parent is this window.
        const bool toOwnSheet = active && active != this && active->parentWidget() == this;
        if (!toOwnSheet) resignedOrClosed();
        break;
    }
    case QEvent::Close: saveFrame(); break;
    case QEvent::Move:
    case QEvent::Resize: break;
    default: break;
    }
    return QWidget::event(event);
}

} // namespace tolvane
