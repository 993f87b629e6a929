// tolvane-view-screens: draws the session model picker (the sheet, the
// embedded picker after a failed switch, the chip, the OpenCode controls) and
// the session side panel (every tab docked, and the overlay of a narrow
// window) on a real display, over the demo fleet of a stand-in server started
// in this process, and saves them as PNGs for review.
//   tolvane-view-screens <output folder>
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneKit/views/rail/RailPlacement.h"
#include "TolvaneKit/views/sessionmodels/OpenCodeControlsSheet.h"
#include "TolvaneKit/views/sessionmodels/SessionModelChipButton.h"
#include "TolvaneKit/views/sessionmodels/SessionModelPickerSheet.h"
#include "TolvaneKit/views/sidepanel/RailSessionView.h"
#include "TolvaneKit/views/sidepanel/SessionRailView.h"
#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "scripts/screens-support/ScreensSupport.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <functional>

using namespace tolvane;

namespace {

/// Saves what `widget` draws after a short settle; false when it cannot be written.
bool viewScreensSave(QWidget& widget, const QString& dir, const QString& name)
{
    // There is no condition here to end the wait early, so the full 150 ms pass while the event
    // loop handles pending layout and paint events.
    screens::wait(150);
    // The grab renders the widget and its children into a pixmap. The suffix in `name` picks the
    // file format, so it has to stay ".png" for PNG output.
    return widget.grab().save(dir + QLatin1Char('/') + name);
}

/// The model picker's screens; an error text, or none.
std::optional<QString> sessionModelScreens(const APIClient& client, const QString& dir)
{
    // Time on this clock moves only when `advance` is called, so a switch that sleeps on it stays
    // pending until the code below lets it go on. It is declared before the store, which keeps its
    // address, and so outlives it.
    ManualClock clock;
    const SessionConversationTarget target{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s-api-rate")};
    // One store serves the next three blocks in turn: the loaded catalogue and the outcome of a
    // switch carry over from one picture to the next, so the order of the blocks matters.
    SessionModelStore store(SessionModelStore::Loaders::live(client), &clock);
    {
        SessionModelPickerSheet sheet(store, target, false, {});
        sheet.resize(460, 640);
        sheet.show();
        // Both parts are needed: the catalogue can be in the store before the sheet has opened a
        // group to show.
        if (!screens::wait(10000, [&] { return store.catalog().has_value() && !sheet.expanded().isEmpty(); }))
            return QStringLiteral("the model catalogue did not load");
        // The search text is set after the load, so the picture shows a filtered list and not a
        // loading state.
        sheet.setQuery(QStringLiteral("son"));
        if (!viewScreensSave(sheet, dir, QStringLiteral("session-models-sheet.png"))) return QStringLiteral("could not save");
    }
    {
        SessionModelPickerSheet::Options options;
        options.hasOpenTerminal = true;
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* picker = new SessionModelPickerSheet(store, target, true, options, &host);
        layout->addWidget(picker);
        // The stretch takes up the spare height, so the picker stays at the top of the tall host.
        layout->addStretch(1);
        host.resize(420, 760);
        host.show();
        if (!screens::wait(10000, [&] { return store.catalog().has_value() && !store.isBusy(); }))
            return QStringLiteral("the embedded picker did not load");
        store.startApply(QStringLiteral("claude-3-7-sonnet"));
        // The clock is advanced only once something sleeps on it; moved any earlier, it would find
        // no sleeper to wake.
        if (!screens::wait(10000, [&] { return clock.pendingSleepers() > 0; })) return QStringLiteral("no switch began");
        clock.advance(1000);
        // Here the failure is the wanted result, since the picture is of the picker after a failed
        // switch. A switch that succeeds, or stays pending for ten seconds, ends the run with an
        // error.
        if (!screens::wait(10000, [&] { return store.state().is(SessionModelStore::State::Case::switchFailed); }))
            return QStringLiteral("the demo switch did not fail as expected");
        if (!viewScreensSave(host, dir, QStringLiteral("session-models-embedded.png"))) return QStringLiteral("could not save");
    }
    {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* chip = new SessionModelChipButton(store, target, false, &host);
        layout->addWidget(chip);
        host.resize(360, 70);
        host.show();
        store.startApply(QStringLiteral("claude-haiku-4-5"));
        // The result is not checked, unlike in the waits above: after three seconds at most, the
        // chip is saved in whatever state the store has reached.
        screens::wait(3000, [&] { return !store.isBusy(); });
        if (!viewScreensSave(host, dir, QStringLiteral("session-models-chip.png"))) return QStringLiteral("could not save");
    }
    {
        OpenCodeControlsSheet controls(QStringLiteral("oc-204"), QStringLiteral("Sketch the plugin API"), client);
        controls.resize(520, 620);
        controls.show();
        // The sheet's status text is the only sign of a finished load used here, so this string
        // must match its wording exactly. If the wording changes, the wait runs its ten seconds
        // and reports a failure.
        if (!screens::wait(10000, [&] { return controls.status() == QStringLiteral("Controls loaded from the OpenCode owner."); }))
            return QStringLiteral("the OpenCode controls did not load");
        if (!viewScreensSave(controls, dir, QStringLiteral("session-models-opencode.png"))) return QStringLiteral("could not save");
    }
    return std::nullopt;
}

/// The side panel's screens; an error text, or none.
std::optional<QString> sidePanelScreens(const APIClient& client, const QString& dir)
{
    // Both open flags are stored before the panel is built, so its views find them when they are
    // created.
    Preferences().setValue(RailSessionView::openKey(RailSessionSection::helpers), true);
    Preferences().setValue(RailSessionView::openKey(RailSessionSection::files), true);
    QWidget window;
    window.setAutoFillBackground(true);
    auto* surface = new QWidget();
    // A child widget does not paint its palette's window colour unless auto-fill is on, so the
    // colour set below would not show without this.
    surface->setAutoFillBackground(true);
    QPalette palette = surface->palette();
    palette.setColor(QPalette::Window, QColor(0xF7F6F2));
    surface->setPalette(palette);
    RailHost* host = RailHost::wrap(surface);
    host->configure(RailHostSession{client,
                                    RailSessionRef{QStringLiteral("server"), QStringLiteral("claude"),
                                                   QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"), std::nullopt}});
    RailPlacement* placement = host->placement(surface);
    // Reparenting hides a widget, so this comes before `window.show()`, which then shows both. The
    // window also takes over deleting the placement.
    placement->setParent(&window);
    window.resize(900, 820);
    // No layout ties the placement to the window, so each size change has to be made on both, here
    // and again for the narrow picture.
    placement->setGeometry(0, 0, 900, 820);
    window.show();
    RailStore* store = host->store();
    store->setOpen(true, QStringLiteral("pill"));
    // Loaded data alone is not enough: while the panel still slides, the grab would catch it half
    // open.
    if (!screens::wait(10000, [&] { return store->loaded() && !placement->isAnimating(); }))
        return QStringLiteral("the side panel did not load");
    for (RailTab tab : RailTabs::allCases()) {
        store->setTab(tab);
        screens::wait(120);
        // Only the panel is grabbed, not the window around it, and the tab's raw value becomes
        // part of the file name, so each tab needs a distinct one.
        if (!placement->panel()->grab().save(dir + QStringLiteral("/side-panel-") + RailTabs::rawValue(tab) + QStringLiteral(".png")))
            return QStringLiteral("could not save");
    }
    // A fixed tab keeps the overlay picture independent of which tab the loop ended on.
    store->setTab(RailTab::pages);
    placement->resize(520, 820);
    window.resize(520, 820);
    if (!viewScreensSave(window, dir, QStringLiteral("side-panel-overlay.png"))) return QStringLiteral("could not save");
    return std::nullopt;
}

} // namespace

// Returns 2 when the arguments or the display are unsuitable, 1 when a later step fails, and 0
// once both sets of screens are saved.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: tolvane-view-screens <output folder>\n";
        return 2;
    }
    // The platform is known only after the application object exists, so this check cannot move
    // above it.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        err << "needs a display (run under Xvfb with QT_QPA_PLATFORM=xcb)\n";
        return 2;
    }
    const QString dir = args.at(1);
    // A folder that already exists counts as success, so repeated runs can write to the same
    // place.
    if (!QDir().mkpath(dir)) {
        err << "cannot make " << dir << "\n";
        return 1;
    }
    homesim::HomeServer server;
    // Port 0 lets the system pick a free port, which is why the base URL is read only after
    // listening has begun.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        err << "the stand-in server could not listen\n";
        return 1;
    }
    // The fleet and the sign-in must use the same password, and the fleet is installed first so
    // that the server can answer the sign-in.
    const QString password = QStringLiteral("screens");
    const homesim::DemoFleet fleet(password);
    fleet.install(server);
    const QString cookie = screens::signIn(server, password);
    if (cookie.isEmpty()) {
        err << "could not sign in to the stand-in server\n";
        return 1;
    }
    const APIClient client(server.baseUrl(), std::make_shared<screens::CookieAuth>(cookie), nullptr, nullptr, false);
    // Both functions share one signature, which lets the pairs form a single list. The first
    // failure ends the run, so the side panel is not drawn when the model screens fail. Inside the
    // loop `screens` is the function and hides the namespace of that name.
    for (const auto& [name, screens] : {std::pair{"session model", &sessionModelScreens}, std::pair{"side panel", &sidePanelScreens}}) {
        if (const std::optional<QString> failure = screens(client, dir)) {
            err << "the " << name << " screens failed: " << *failure << "\n";
            return 1;
        }
    }
    QTextStream(stdout) << "saved the view screens in " << dir << "\n";
    return 0;
}
